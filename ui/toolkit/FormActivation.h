// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <QWindow>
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
//
// A modal box of ours belongs to the window whose command showed it. From
// the moment it opens until that window is active again, activations of our
// other windows are the window manager's doing, not the user's: while the
// box is up nothing else of ours can be used, and when it closes some window
// managers hand activation to another window first (openbox falls back to
// the main window before the owner's request to be active is granted). They
// count as a move only once the user presses a key or a mouse button in such
// a window. When the box closes the owner asks to be active again at once,
// and again each time the window manager names another active window
// before the owner has the focus, another program's window included (openbox
// hands the focus to the program used before). No timing is involved:
// whatever order the window manager goes through, the box's owner stays the
// last active window; a few requests at most, so that a window manager that
// keeps refusing is not fought for ever. Where the focus goes to none after
// that, before the user has pressed a key or a button (twm gives it to none
// when it has seen the box go, after the owner has taken it), the owner
// asks for it again; so does the window a focus is handed back to (below).
//
// A window that shows without activation (the melody view) is not made
// active by being shown. From each showing until the window is on the
// screen it tells the window manager that it takes no input focus, so that
// a window manager that activates every window it maps (fluxbox) leaves it
// alone. Once on the screen it takes the focus again, so that the user can
// use it. Until the user presses a mouse button in it or, once it is on the
// screen, in another window of ours, or another program (a taskbar, a pager)
// asks for its activation for the user, though, any focus it is given comes
// from its showing (some window managers focus every window they map,
// whatever it asks for, some do so after it is on the screen, and some give
// the focus to the window under the pointer): it is handed back to the
// window that was active, given to it directly where the window manager
// does not follow the request, and a key that reaches the window meanwhile
// goes on to that window, where the user typed it. A press in the window
// makes it active. It is no window of ours to the rule
// above: moving to it and back is no move, and when it closes with the
// focus in it, the window the user was in before asks to be active again as
// after a box.
class FormActivation : public QObject {
  public:
    static FormActivation& Instance();

    void Register(QWidget* form, std::function<void()> activatedInPlaceOfAnother);
    QWidget* LastActiveWindow() const { return lastActive_; }

    // A modal box of ours opens over owner, and closes again; owner is to
    // be active once more after it.
    void ModalBoxOpened(QWidget* owner);
    void ModalBoxClosed(QWidget* owner);

    // window shows without activation; see above.
    void NotActivatedByShowing(QWidget* window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    FormActivation();
    bool IsWindowOfOurs(QWidget* widget) const;
    void WindowActivated(QWidget* window);
    void UserPressedIn(QWidget* window);
    void RunPendingActivation(QWidget* form);
    void ActiveWindowNamed(quintptr active);
    void AskBack();
    void AskForOwedFocus(QWidget* focusedInstead);
    void FocusGoneNowhere();
    void OweFocusTo(QWidget* window);
    void AuxiliaryWindowHidden(QWidget* window);
    void HandBack(QWidget* from);

    bool followsXFocus_ = false; // on X11 the server's focus events, elsewhere Qt's activations
    QPointer<QWidget> lastActive_;
    int openBoxes_ = 0;
    QPointer<QWidget> returningTo_; // a box over it has closed, it is not active yet
    int asksLeft_ = 0;              // requests returningTo_ may still make
    // A box over it has closed, or a window shown without activation has
    // handed the focus back to it, and the user has pressed nothing since
    // (nor has a taskbar or a pager asked for another window for the user):
    // should the focus go to none or to such a window, it asks for it
    // again, a few times at most.
    QPointer<QWidget> focusOwedTo_;
    int asksFromNowhereLeft_ = 0;
    std::set<QWidget*> notActivatedByShowing_;
    std::set<QWindow*> beingShown_; // of those, shown and not yet on the screen
    std::set<QWidget*> untouched_;  // of those, shown and not yet pressed in by the user
    bool ActivatedByShowing(QWidget* window) const;
    QWidget* WindowToHandBackTo() const;
    bool PassOnKey(QWidget* window, QEvent* event);
    void PressedIn(QWidget* window);
    QPointer<QWidget> xFocused_; // the last window of the program the server gave the focus
    std::map<QWidget*, std::function<void()>> forms_;
    std::set<QWidget*> pending_; // activated, activation not yet handled
};
