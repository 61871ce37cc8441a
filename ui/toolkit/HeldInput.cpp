// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWindow>
#include <memory>

#include "sound/PlaybackStop.h"
#include "ui/toolkit/Playback.h"

namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
    case QEvent::ContextMenu:
    case QEvent::NativeGesture:
        return true;
    default:
        return false;
    }
}

bool IsEscape(const QEvent& event) {
    return (event.type() == QEvent::KeyPress || event.type() == QEvent::KeyRelease) &&
           static_cast<const QKeyEvent&>(event).key() == Qt::Key_Escape;
}

// A window that a modal box blocks takes no input, as when Qt delivers it
// from the window system.
bool BlockedByModalBox(QWindow* window) {
    QWindow* modal = QGuiApplication::modalWindow();
    return modal != nullptr && modal != window && !modal->isAncestorOf(window);
}

// Delivers one caught event once the program is free; should a command that
// an earlier event started hold the program again, the event waits for that
// one too.
void Deliver(QPointer<QWindow> window, std::shared_ptr<QEvent> event) {
    if (ProgramHeld()) {
        WhenProgramFree([window, event] { Deliver(window, event); });
        return;
    }
    if (window && !BlockedByModalBox(window))
        QCoreApplication::sendEvent(window, event.get());
}

// Input reaches a window of ours through its QWindow, which passes it on to
// the widget under the mouse or with the focus; caught there, it is placed
// afresh when it is delivered.
class InputCatcher : public QObject {
  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!ProgramHeld() || !watched->isWindowType() || !IsUserInput(event->type()))
            return false;
        if (IsEscape(*event)) {
            if (event->type() == QEvent::KeyPress)
                RequestPlaybackStop();
            return true;
        }
        std::shared_ptr<QEvent> copy(event->clone());
        WhenProgramFree([window = QPointer<QWindow>(static_cast<QWindow*>(watched)), copy] {
            Deliver(window, copy);
        });
        return true;
    }
};

} // namespace

void CatchInputWhileProgramHeld() {
    static InputCatcher* catcher = nullptr;
    if (catcher != nullptr)
        return;
    catcher = new InputCatcher;
    catcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(catcher);
}
