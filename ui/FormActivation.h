#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>

// Tracks, across the application, which of our windows was active last. A
// window of ours is any top-level widget that is not a dialog: message boxes
// and the error dialog do not count, and neither does another program.
//
// A form that registers is told when it becomes active in place of another
// window of ours: on its first showing, on a move from another of our
// windows (also with another program used in between), but not on coming
// back from its own message box or from another program while it was the
// last active one. The call comes from the event loop just after the
// activation, so that what it shows does not run inside Qt's activation.
class FormActivation : public QObject {
  public:
    static FormActivation& Instance();

    void Register(QWidget* form, std::function<void()> activatedInPlaceOfAnother);
    QWidget* LastActiveWindow() const { return lastActive_; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FormActivation();
    void WindowActivated(QWidget* window);

    QPointer<QWidget> lastActive_;
    std::map<QWidget*, std::function<void()>> forms_;
};
