// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "melody_data/MuzTypeUnit.h"

class QLabel;
class QPushButton;

// The main window: a launcher for the BESM-4 and synthesis windows and the
// way out of the program. Every window it opens is owned by it, so those stay
// in front of it, have no taskbar entry of their own and go with it.
class TMuzForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TMuzForm1(MelodyState& state, QWidget* parent = nullptr);

    QLabel* Label5;
    QLabel* Label6;
    QPushButton* MelodiiBESM4;
    QPushButton* SintezMelodii;
    QLabel* Label9;
    QPushButton* ExitVarnelKompozitor;
    QLabel* Label1;

    void MelodiiBESM4Click();
    void SintezMelodiiClick();
    void ExitVarnelKompozitorClick();

  private:
    MelodyState& state_;
};

// The main window of the run.
extern TMuzForm1* MuzForm1;

inline constexpr const char* MuzForm1Caption = "VarnelKompozitor  V. 1.0.1";
