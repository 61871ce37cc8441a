// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

#include "melody_data/MuzTypeUnit.h"

class QLabel;
class QPushButton;

// The window of the four melodies that the BESM-4 computer composed in 1972:
// a description, a credit and one button that plays all four. It shows itself
// as soon as it is made; closing it only hides it. The three buttons of an
// earlier design stay in the window, hidden and out of the keyboard's reach.
class TMuzForm2BESM4 : public QWidget {
    Q_OBJECT

  public:
    // owner is the main window; without one the window stands on its own.
    explicit TMuzForm2BESM4(MelodyState& state, QWidget* owner = nullptr);

    QPushButton* Button1;
    QPushButton* Button2;
    QLabel* Label1;
    QLabel* Label2;
    QPushButton* Button3;
    QPushButton* MelodiiBESM4Play;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void MelodiiBESM4PlayClick();

  private:
    MelodyState& state_;
};

// The BESM-4 window made last.
extern TMuzForm2BESM4* MuzForm2BESM4;

inline constexpr const char* MuzForm2BESM4Caption = "VarnelMuzBESM4  V. 1.0.0";
