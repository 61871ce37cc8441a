#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <set>

// Tracks, across the application, which of our windows was active last. A
// window of ours is any top-level widget that is not a dialog: message boxes
// and the error dialog do not count, and neither does another program.
//
// A form that registers is told when it becomes active in place of another
// window of ours: on its first showing, on a move from another of our
// windows (also with another program used in between), but not on coming
// back from its own message box or from another program while it was the
// last active one. The call comes from the event loop just after the
// activation, so that what it shows does not run inside Qt's activation, and
// in any case before the form sees the next key or mouse button: a click
// that activated the form is handled after its activation.
class FormActivation : public QObject {
  public:
    static FormActivation& Instance();

    void Register(QWidget* form, std::function<void()> activatedInPlaceOfAnother);
    QWidget* LastActiveWindow() const { return lastActive_; }

    // A modal box of ours has closed over window, which is to be active
    // again. Some window managers first hand activation to another window
    // (openbox does not fall back to a window that skips the taskbar); until
    // window is active again, or a moment has passed, that does not count as
    // a move to another window.
    void ReturnAfterModalBox(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FormActivation();
    void WindowActivated(QWidget* window);
    void RunPendingActivation(QWidget* form);

    QPointer<QWidget> lastActive_;
    QPointer<QWidget> returningTo_;
    int returnCount_ = 0;
    std::map<QWidget*, std::function<void()>> forms_;
    std::set<QWidget*> pending_; // activated, activation not yet handled
};
