// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/FormActivation.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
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
            HandBack();
        else if (IsWindowOfOurs(window))
            WindowActivated(window);
    };
    reports.activeWindowChanged = [this](quintptr active) { ActiveWindowNamed(active); };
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
    connect(window, &QObject::destroyed, this,
            [this, window] { notActivatedByShowing_.erase(window); });
}

bool FormActivation::ActivatedByShowing(QWidget* window) const {
    return window != nullptr && window->windowHandle() != nullptr &&
           beingShown_.count(window->windowHandle()) != 0;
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
        }
        break;
    case QEvent::Hide:
        if (notActivatedByShowing_.count(widget) != 0 && widget->isWindow())
            AuxiliaryWindowHidden(widget);
        break;
    case QEvent::WindowActivate:
        if (followsXFocus_)
            break;
        if (ActivatedByShowing(widget))
            HandBack();
        else if (IsWindowOfOurs(widget))
            WindowActivated(widget);
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
        UserPressedIn(widget->window());
        [[fallthrough]];
    case QEvent::MouseButtonRelease:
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

void FormActivation::HandBack() {
    QWidget* back = returningTo_ ? returningTo_.data() : lastActive_.data();
    if (back != nullptr && back->isVisible())
        RequestActivationNow(*back);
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
