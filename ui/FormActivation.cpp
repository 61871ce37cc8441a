/*
 * Watches the application's events to learn which window that is not a dialog was activated last,
 * and calls a registered form's callback when the form takes over from another. An activation puts
 * the form into pending_ and starts a zero timer; that timer or the next key, mouse or wheel
 * event, whichever comes first, runs the callback. ReturnAfterModalBox makes activations of other
 * windows go unheeded for a while.
 */
#include "FormActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

namespace {

// How long a window that a modal box has closed over waits for the window
// manager to make it active again.
constexpr int ReturnWaitMs = 1000;

} // namespace

// The application object must exist before the first call, since the constructor takes it as
// parent and filters its events.
FormActivation& FormActivation::Instance() {
    static FormActivation* instance = new FormActivation;
    return *instance;
}

FormActivation::FormActivation() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
}

void FormActivation::Register(QWidget* form, std::function<void()> activatedInPlaceOfAnother) {
    forms_[form] = std::move(activatedInPlaceOfAnother);
    // Without this a new widget at the same address would inherit the old form's callback.
    connect(form, &QObject::destroyed, this, [this, form] {
        forms_.erase(form);
        pending_.erase(form);
    });
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (widget->isWindow() && !qobject_cast<QDialog*>(widget))
            WindowActivated(widget);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        // The press and release of a click often come in one batch with the
        // activation they caused; the activation is handled first.
        if (!pending_.empty())
            RunPendingActivation(widget->window());
        break;
    default:
        break;
    }
    // False on every path: the filter only watches, and each event still reaches its receiver.
    return false;
}

void FormActivation::ReturnAfterModalBox(QWidget* window) {
    returningTo_ = window;
    // The number keeps an earlier timer from ending a later wait. With boxes closed at 0 and 600
    // ms, the first timer fires at 1000 ms, finds 1 against 2 and does nothing; the wait ends at
    // 1600 ms.
    const int count = ++returnCount_;
    QTimer::singleShot(ReturnWaitMs, this, [this, count] {
        if (count == returnCount_)
            returningTo_ = nullptr;
    });
}

void FormActivation::WindowActivated(QWidget* window) {
    if (returningTo_) {
        // lastActive_ stays as it was, so the return to the awaited window is no move.
        if (window != returningTo_)
            return;
        returningTo_ = nullptr;
    }
    if (window == lastActive_)
        return;
    lastActive_ = window;
    auto found = forms_.find(window);
    if (found == forms_.end() || !found->second)
        return;
    pending_.insert(window);
    QPointer<QWidget> form = window;
    QTimer::singleShot(0, this, [this, form] {
        if (form)
            RunPendingActivation(form);
    });
}

void FormActivation::RunPendingActivation(QWidget* form) {
    // Erased before the callback runs, so the callback runs once even if it handles events itself.
    if (pending_.erase(form) == 0)
        return;
    auto found = forms_.find(form);
    if (found != forms_.end() && found->second)
        found->second();
}
