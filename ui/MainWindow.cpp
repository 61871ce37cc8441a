// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MainWindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include "ui/Besm4Window.h"
#include "ui/SynthesisWindow.h"
#include "ui/WindowText.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/DeferredClose.h"
#include "ui/toolkit/DesignedForm.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/Playback.h"

TMuzForm1* MuzForm1 = nullptr;

namespace {

// Keeps a form variable from pointing at a window that has gone.
template <class Form> void Remember(Form*& variable, Form* window) {
    variable = window;
    QObject::connect(window, &QObject::destroyed, [&variable, window] {
        if (variable == window)
            variable = nullptr;
    });
}

} // namespace

TMuzForm1::TMuzForm1(MelodyState& state, QWidget* parent) : QWidget(parent), state_(state) {
    InstallAccessibleRoles();
    setObjectName("MuzForm1");
    setWindowTitle(MuzForm1Caption);
    setFont(TahomaPx(19));
    QWidget* client = MakeScrollingClient(*this);

    Label9 = MakeLabel(client, "Label9", "VarnelKompozitor", QRect(139, 16, 265, 33),
                       TahomaPx(27, true));
    Label1 = MakeLabel(client, "Label1", Text("Макет"), QRect(24, 24, 53, 23), font());
    // A layout mark-up label, never shown; its ground is the window's colour
    // and its text the window's text colour, like every other label's.
    Label1->hide();
    MelodiiBESM4 = MakeButton(client, "MelodiiBESM4", Text("Готовые мелодии от БЭСМ-4 ..."),
                              QRect(81, 93, 379, 41), TahomaPx(24));
    SintezMelodii = MakeButton(client, "SintezMelodii", Text("Синтез мелодий ..."),
                               QRect(81, 160, 379, 41), TahomaPx(24));
    ExitVarnelKompozitor = MakeButton(client, "ExitVarnelKompozitor", Text("Выход"),
                                      QRect(224, 224, 105, 41), TahomaPx(24));
    // The credit also says how the melody view opens, since nothing in the
    // windows shows it.
    Label5 =
        MakeLabel(client, "Label5", Text("Окна — в README.md, раздел «The windows»; образцы —"),
                  QRect(8, 291, 518, 23), TahomaPx(19));
    Label6 = MakeLabel(client, "Label6",
                       Text("в data/README.md; нотная лента — Ctrl+L в окнах мелодий."),
                       QRect(8, 320, 538, 23), TahomaPx(19));

    setTabOrder(MelodiiBESM4, SintezMelodii);
    setTabOrder(SintezMelodii, ExitVarnelKompozitor);
    MelodiiBESM4->setFocus();
    FitScrollRangeToVisibleControls(*client);
    PlaceWindowFrame(*this, QRect(0, 0, 570, 405));

    ConnectHandler(MelodiiBESM4, this, &TMuzForm1::MelodiiBESM4Click);
    ConnectHandler(SintezMelodii, this, &TMuzForm1::SintezMelodiiClick);
    ConnectHandler(ExitVarnelKompozitor, this, &TMuzForm1::ExitVarnelKompozitorClick);
    // Closing the main window ends the program: it does not wait for a melody.
    CloseStoppingPlayback(*this);
    Remember(MuzForm1, this);
}

void TMuzForm1::MelodiiBESM4Click() {
    Remember(MuzForm2BESM4, new TMuzForm2BESM4(state_, this));
}

void TMuzForm1::SintezMelodiiClick() {
    Remember(MuzForm3, new TMuzForm3(state_, this));
}

void TMuzForm1::ExitVarnelKompozitorClick() {
    QApplication::quit();
}
