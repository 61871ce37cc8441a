// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QWidget>
#include <span>

#include "melody_data/MuzTypeUnit.h"
#include "ui/TStringGrid.h"

// The synthesis window: plays the source melodies, composes a new melody,
// plays and appends it, and reads back and plays composed melodies. It holds
// no melody data; every window works on the one shared state.
class TMuzForm3 : public QWidget {
  public:
    // Shows itself at once, owned by owner, at its place on the screen.
    TMuzForm3(MelodyState& state, QWidget* owner);

    QLabel* Label5;
    QLabel* Label6;
    QPushButton* OutputMelodRead;
    QPushButton* MelodNewPlay;
    QLabel* Label8;
    QLineEdit* NomerMelOutputE;
    QLabel* NomerMelOutputL;
    QPushButton* MelodNewForm;
    QPushButton* InputMelodPlay;
    QLineEdit* NomerMelInputE;
    QLabel* NomerMelInputL;
    QPushButton* OutputMelodPlay;
    QPushButton* MelodNewAdd;
    TStringGrid* StringGrid1;
    QLabel* Label10;
    QLabel* Label11;
    QLineEdit* NomerPosledE;
    QLabel* NomerPosledEEditLabel;
    QPushButton* NomerPosledPrimeni;
    QLineEdit* MinStatE;
    QLabel* MinStatEEditLabel;
    QLabel* Label1;

    // The handlers. Each throws what it does not catch itself; the window
    // runs them inside RunHandler.
    void OutputMelodReadClick();
    void MelodNewPlayClick();
    void MelodNewFormClick();
    void InputMelodPlayClick();
    void OutputMelodPlayClick();
    void MelodNewAddClick();
    void FormActivate();
    void NomerPosledPrimeniClick();

  private:
    void CreateControls(QWidget* client);
    void ConnectHandlers();

    MelodyState& state_;
};

// What a control of the window is.
enum class ControlKind {
    Label,
    NumberBox,
    // The caption of a labelled box: it stands left of the box named as its
    // buddy, and its rectangle gives only its size.
    BoxCaption,
    Button,
    StepGrid,
};

// One control of the window, as it is made: the one place its name, place,
// caption, font, tab stop and what a screen reader says of it are written.
struct SynthesisControl {
    const char* name;
    ControlKind kind;
    QRect geometry;      // in the client area
    const char* caption; // the Russian caption or initial text
    int pixelSize;
    bool bold;
    bool italic;
    int tabOrder;                      // -1: Tab passes it by
    const char* accessibleName;        // Russian; nullptr where the caption says it
    const char* accessibleDescription; // Russian; nullptr for none
    const char* buddy = nullptr;       // the box of a BoxCaption
};

// Every control of the window, from the top down.
std::span<const SynthesisControl> SynthesisControls();

// The synthesis window created last.
extern TMuzForm3* MuzForm3;

inline constexpr const char* MuzForm3Caption = "VarnelKompozitor  V. 1.0.1";
// Where every synthesis window first stands: its outer frame on the screen.
inline constexpr QRect MuzForm3DesignedFrame{69, 38, 557, 514};
