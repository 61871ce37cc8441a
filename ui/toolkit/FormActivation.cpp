// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/FormActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QKeyEvent>
#include <QTimer>

#include "ui/toolkit/XFocusEvents.h"

FormActivation& FormActivation::Instance() {
    static FormActivation* instance = new FormActivation;
    return *instance;
}

FormActivation::FormActivation() : QObject(QCoreApplication::instance()) {
    QCoreApplication::instance()->installEventFilter(this);
    XFocusReports reports;
    reports.focused = [this](QWidget* window) {
        xFocused_ = window;
        if (ActivatedByShowing(window))
            HandBack(window);
        else if (IsWindowOfOurs(window))
            WindowActivated(window);
        else if (notActivatedByShowing_.count(window) != 0)
            // The window manager's fallback after a box (sway goes back to
            // the window it last gave the focus).
            AskForOwedFocus(window);
    };
    reports.activeWindowChanged = [this](quintptr active) { ActiveWindowNamed(active); };
    // A taskbar's, a pager's or another tool's request on the user's behalf
    // is the user's move to the window.
    reports.activationRequested = [this](QWidget* window) {
        if (window != nullptr)
            untouched_.erase(window);
        if (window != focusOwedTo_)
            focusOwedTo_ = nullptr;
    };
    reports.focusGoneNowhere = [this] { FocusGoneNowhere(); };
    followsXFocus_ = WatchXFocus(std::move(reports));
}

namespace {

// How many times a box's owner asks to be active again after the box has
// closed: the window manager's fallbacks come to two or three (the window
// it chose and the active window it names, once or twice), each answered
// with one request.
constexpr int MaxAsksAfterABox = 6;

} // namespace

void FormActivation::Register(QWidget* form, std::function<void()> activatedInPlaceOfAnother) {
    forms_[form] = std::move(activatedInPlaceOfAnother);
    connect(form, &QObject::destroyed, this, [this, form] {
        forms_.erase(form);
        pending_.erase(form);
    });
}

void FormActivation::NotActivatedByShowing(QWidget* window) {
    notActivatedByShowing_.insert(window);
    connect(window, &QObject::destroyed, this, [this, window] {
        notActivatedByShowing_.erase(window);
        untouched_.erase(window);
    });
}

bool FormActivation::ActivatedByShowing(QWidget* window) const {
    return window != nullptr && untouched_.count(window) != 0;
}

QWidget* FormActivation::WindowToHandBackTo() const {
    QWidget* back = returningTo_ ? returningTo_.data() : lastActive_.data();
    return back != nullptr && back->isVisible() ? back : nullptr;
}

bool FormActivation::PassOnKey(QWidget* window, QEvent* event) {
    if (!ActivatedByShowing(window))
        return false;
    QWidget* back = WindowToHandBackTo();
    if (back == nullptr)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    QKeyEvent passed(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                     static_cast<quint16>(key->count()));
    QWidget* target = back->focusWidget() != nullptr ? back->focusWidget() : back;
    QApplication::sendEvent(target, &passed);
    return true;
}

void FormActivation::PressedIn(QWidget* window) {
    if (untouched_.erase(window) != 0) {
        // Its focus, if it had it, has been handed back.
        RequestActivationNow(*window);
        return;
    }
    // A click elsewhere, once such a window is on the screen: the user has
    // gone on working, and what gives it the focus from now on is the
    // user's move to it, not its showing.
    for (auto it = untouched_.begin(); it != untouched_.end();) {
        QWindow* handle = (*it)->windowHandle();
        if (handle != nullptr && beingShown_.count(handle) == 0)
            it = untouched_.erase(it);
        else
            ++it;
    }
}

bool FormActivation::IsWindowOfOurs(QWidget* widget) const {
    return widget != nullptr && widget->isWindow() && !qobject_cast<QDialog*>(widget) &&
           notActivatedByShowing_.count(widget) == 0;
}

bool FormActivation::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose) {
        // On the screen: the window manager has decided about its showing.
        auto* handle = qobject_cast<QWindow*>(watched);
        if (handle != nullptr && handle->isExposed() && beingShown_.erase(handle) != 0) {
            handle->removeEventFilter(this);
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, false);
        }
        return false;
    }
    if (!watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
    case QEvent::Show:
        // Sent before the window is mapped.
        if (notActivatedByShowing_.count(widget) != 0 && widget->windowHandle() != nullptr) {
            QWindow* handle = widget->windowHandle();
            if (beingShown_.insert(handle).second)
                handle->installEventFilter(this);
            handle->setFlag(Qt::WindowDoesNotAcceptFocus, true);
            untouched_.insert(widget);
        }
        break;
    case QEvent::Hide:
        if (notActivatedByShowing_.count(widget) != 0 && widget->isWindow()) {
            untouched_.erase(widget);
            AuxiliaryWindowHidden(widget);
        }
        break;
    case QEvent::WindowActivate:
        if (followsXFocus_)
            break;
        if (ActivatedByShowing(widget))
            HandBack(widget);
        else if (IsWindowOfOurs(widget))
            WindowActivated(widget);
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (PassOnKey(widget->window(), event))
            return true;
        if (event->type() == QEvent::KeyPress)
            UserPressedIn(widget->window());
        if (!pending_.empty())
            RunPendingActivation(widget->window());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        PressedIn(widget->window());
        UserPressedIn(widget->window());
        [[fallthrough]];
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        // The press and release of a click often come in one batch with the
        // activation they caused; the activation is handled first.
        if (!pending_.empty())
            RunPendingActivation(widget->window());
        break;
    default:
        break;
    }
    return false;
}

void FormActivation::ModalBoxOpened(QWidget* owner) {
    ++openBoxes_;
    returningTo_ = owner;
}

void FormActivation::ModalBoxClosed(QWidget* owner) {
    if (openBoxes_ > 0)
        --openBoxes_;
    returningTo_ = owner != nullptr && owner->isVisible() ? owner : nullptr;
    // The window manager may have handed the focus back already, while the
    // box's own event loop was still running down.
    if (followsXFocus_ && xFocused_ == owner && owner != nullptr)
        returningTo_ = nullptr;
    asksLeft_ = MaxAsksAfterABox;
    OweFocusTo(owner);
    // On X11 the owner asks at once: where the window manager hands the
    // focus to another program, nothing else would tell it to. Elsewhere the
    // platform's own activations are followed as they come.
    if (followsXFocus_ && openBoxes_ == 0)
        AskBack();
}

void FormActivation::AuxiliaryWindowHidden(QWidget* window) {
    const bool hadFocus =
        followsXFocus_ ? xFocused_ == window : QApplication::activeWindow() == window;
    if (!hadFocus || openBoxes_ > 0 || !lastActive_ || !lastActive_->isVisible())
        return;
    // As after a box: the window the user was in before asks to be active
    // again, whatever the window manager chooses.
    returningTo_ = lastActive_;
    asksLeft_ = MaxAsksAfterABox;
    if (followsXFocus_)
        AskBack();
}

namespace {

// How many times the focus is asked back from none or from a window shown
// without activation: the window manager's own moves there come to one or
// two after a box (twm's, after the program's own request).
constexpr int MaxAsksFromNowhere = 3;

} // namespace

void FormActivation::OweFocusTo(QWidget* window) {
    focusOwedTo_ = window;
    asksFromNowhereLeft_ = MaxAsksFromNowhere;
}

void FormActivation::FocusGoneNowhere() {
    AskForOwedFocus(nullptr);
}

void FormActivation::AskForOwedFocus(QWidget* focusedInstead) {
    // The window manager's doing, not the user's, while the user has
    // pressed nothing since.
    if (!focusOwedTo_ || !focusOwedTo_->isVisible() || focusOwedTo_ == focusedInstead ||
        openBoxes_ > 0 || asksFromNowhereLeft_ <= 0)
        return;
    --asksFromNowhereLeft_;
    RequestActivationNow(*focusOwedTo_, focusedInstead);
}

void FormActivation::AskBack() {
    if (!returningTo_ || asksLeft_ <= 0)
        return;
    --asksLeft_;
    RequestActivationNow(*returningTo_);
}

void FormActivation::ActiveWindowNamed(quintptr active) {
    if (openBoxes_ > 0 || !returningTo_ || !returningTo_->isVisible())
        return;
    if (active != 0 && active == static_cast<quintptr>(returningTo_->winId()))
        return;
    AskBack();
}

void FormActivation::HandBack(QWidget* from) {
    if (QWidget* back = WindowToHandBackTo()) {
        OweFocusTo(back);
        // A window manager that focuses on a click focuses first and then
        // passes the click on: the focus that came with a press in the
        // window is the user's, and is not handed back once that press has
        // been read.
        QPointer<QWidget> shown = from;
        RequestActivationNow(*back, from,
                             [this, shown] { return !shown || ActivatedByShowing(shown); });
    }
}

void FormActivation::WindowActivated(QWidget* window) {
    if (openBoxes_ > 0)
        return;
    if (returningTo_ && !returningTo_->isVisible())
        returningTo_ = nullptr;
    if (returningTo_) {
        if (window != returningTo_) {
            // The window manager's choice, not the user's: the box's owner
            // asks to be active again.
            AskBack();
            return;
        }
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

void FormActivation::UserPressedIn(QWidget* window) {
    focusOwedTo_ = nullptr;
    // Only a press: the release of the key or button that closed a box
    // reaches whichever window the window manager activated next.
    if (openBoxes_ > 0 || !returningTo_ || !IsWindowOfOurs(window))
        return;
    if (QApplication::activeWindow() != window)
        return;
    returningTo_ = nullptr;
    WindowActivated(window);
}

void FormActivation::RunPendingActivation(QWidget* form) {
    if (pending_.erase(form) == 0)
        return;
    auto found = forms_.find(form);
    if (found != forms_.end() && found->second)
        found->second();
}
