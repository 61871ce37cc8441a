// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/Besm4Window.h"

#include <QLabel>
#include <QPushButton>

#include "sound/Players.h"
#include "ui/GalleryWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/WindowText.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/DeferredClose.h"
#include "ui/toolkit/DesignedForm.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/OwnedWindow.h"
#include "ui/toolkit/Playback.h"

// Builds the BESM-4 window and starts its playback. The constructor does nearly all the work: it
// lays the controls out at fixed places in a scrolling client, retires three buttons, connects the
// handlers and only then shows the window. After that the one visible button leads to PlayFollowed
// with the melody state given at construction. The window keeps a reference to that state, not a
// copy, so the state must outlive it.
TMuzForm2BESM4* MuzForm2BESM4 = nullptr;

namespace {

// A button of the earlier design: it keeps its place and its handler but is
// never shown and never takes the focus.
void Retire(QPushButton& button) {
    button.setFocusPolicy(Qt::NoFocus);
    // An explicit hide lasts: Qt does not show such a child again when its window is shown.
    button.hide();
}

} // namespace

// Qt::Window makes this a window of its own even with an owner, which as its Qt parent still
// deletes it.
TMuzForm2BESM4::TMuzForm2BESM4(MelodyState& state, QWidget* owner)
    : QWidget(owner, Qt::Window), state_(state) {
    InstallAccessibleRoles();
    setObjectName("MuzForm2BESM4");
    setWindowTitle(MuzForm2BESM4Caption);
    // Set before the controls are made, because the buttons below take font() as their own.
    setFont(TahomaPx(19));
    QWidget* client = MakeScrollingClient(*this);

    Button1 = MakeButton(client, "Button1", Text("Button1 Исходные мелодии"),
                         QRect(488, 45, 249, 33), font());
    Button2 = MakeButton(client, "Button2", Text("Button2 Машинные мелодии БЭСМ-4"),
                         QRect(488, 102, 249, 33), font());
    Label1 = MakeLabel(client, "Label1", Text("Мелодии, сочинённые  электронно-вычислительной "),
                       QRect(24, 8, 518, 25), TahomaPx(21));
    Label2 = MakeLabel(client, "Label2", Text("машиной БЭСМ-4 (компьютером) в 1972 году."),
                       QRect(24, 47, 444, 25), TahomaPx(21));
    Button3 = MakeButton(client, "Button3", Text("Button3 Гладкие мелодии БЭСМ-4"),
                         QRect(472, 277, 249, 33), font());
    MelodiiBESM4Play = MakeButton(client, "MelodiiBESM4Play", Text("Играть  мелодии  от БЭСМ-4 "),
                                  QRect(104, 245, 345, 41), TahomaPx(24));
    Label3 = MakeLabel(client, "Label3", Text("Звучат в программе VarnelKompozitor"),
                       QRect(24, 88, 417, 25), TahomaPx(21));
    Label4 = MakeLabel(client, "Label4", Text("по нотам из её таблиц."), QRect(24, 119, 321, 25),
                       TahomaPx(21));
    Label5 = MakeLabel(client, "Label5", Text("Окна описаны в README.md, раздел «The windows»;"),
                       QRect(24, 159, 482, 23), TahomaPx(19));
    Label6 = MakeLabel(client, "Label6", Text("образцы мелодий — в data/README.md."),
                       QRect(24, 188, 359, 23), TahomaPx(19));
    // Retired before the scroll range is fitted to the visible controls: Button1 and Button2 reach
    // x = 737, beyond the frame's width of 583, while the widest label ends at 542.
    Retire(*Button1);
    Retire(*Button2);
    Retire(*Button3);

    MelodiiBESM4Play->setFocus();
    FitScrollRangeToVisibleControls(*client);
    PlaceWindowFrame(*this, QRect(137, 75, 583, 377));

    ConnectHandler(Button1, this, &TMuzForm2BESM4::Button1Click);
    ConnectHandler(Button2, this, &TMuzForm2BESM4::Button2Click);
    ConnectHandler(Button3, this, &TMuzForm2BESM4::Button3Click);
    ConnectHandler(MelodiiBESM4Play, this, &TMuzForm2BESM4::MelodiiBESM4PlayClick);
    CloseOnlyWhenProgramFree(*this);
    AddMelodyViewCommand(*this);
    AddGalleryCommand(*this, state_);
    // Shown only once the controls and handlers are in place; activation comes after it, as Qt can
    // activate only a visible window.
    ShowToTheWindowManager(*this, SizeAtMapping::Designed);
    activateWindow();
}

// The handler stays connected, so a click made from code ends here and does nothing.
void TMuzForm2BESM4::Button1Click() {}

void TMuzForm2BESM4::Button2Click() {}

void TMuzForm2BESM4::Button3Click() {}

void TMuzForm2BESM4::MelodiiBESM4PlayClick() {
    PlayFollowed(state_, MelodyTarget::BESM4);
}
