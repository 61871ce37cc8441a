// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>
#include <functional>

class QWidget;

// The X server's own record of the keyboard focus, for the activation rule.
// Qt's activation events are not a faithful record of the server's order:
// when a box closes, Qt may call a window active before the window manager
// has made it so, and deliver a batch of focus changes out of step with the
// server (seen with openbox when a box is closed by Alt+F4 while the window
// manager holds the keyboard).
struct XFocusReports {
    // A window of the program has been given the keyboard focus, in the
    // server's order, as the focus events arrive.
    std::function<void(QWidget* window)> focused;
    // The window manager has named another active window (the root window's
    // _NET_ACTIVE_WINDOW): its X window, 0 for none. It also names windows
    // of other programs, whose focus the program is not told of otherwise.
    std::function<void(quintptr activeWindow)> activeWindowChanged;
    // Another program (a taskbar, a pager, a tool acting for the user) has
    // asked the window manager to make a window active: window, where it is
    // one of the program's, else null. The requests that programs make for
    // their own windows, the program's among them, are not reported.
    std::function<void(QWidget* window)> activationRequested;
    // The focus has gone to no window at all (none, the pointer's root or
    // the root window): twm gives it to none when a box has gone, whichever
    // window had it since.
    std::function<void()> focusGoneNowhere;
};

// Starts the reports. Returns false, and reports nothing, where the program
// does not run on X11.
bool WatchXFocus(XFocusReports reports);

// Asks the window manager to make window the active one, as the user's
// latest action. The request carries the server's time of now, taken from a
// property change on the window, not the time of the last input the program
// saw: the server ignores a focus change stamped earlier than the last one,
// so a request stamped with the key that closed a box loses to the window
// manager's own choice of a window made after it (xfwm4 then leaves the
// focus where it put it). Where the program does not run on X11 it is Qt's
// activateWindow.
//
// Where, at that time, no window has the keyboard focus under a window
// manager that takes no requests for activation (twm leaves it so after a
// box of ours has closed), or nowhere while the window manager names window
// active already (it takes the request as done: i3 may have had its own
// change of the focus ignored by the server), or the focus is in the window
// focusedInstead of ours, the focus is also given to window directly, as
// the X conventions allow a program that has the focus, or that has just
// lost it with a window of its own: a window manager that does not follow
// requests for activation (twm has none, sway marks the window instead)
// would otherwise leave the keys where they are.
//
// The request waits for the server's time; stillWanted, where given, is
// asked once it has come, and the request is dropped when it says no: what
// the program has read in the meantime (the click that gave the focus it
// answers) may have made it moot.
void RequestActivationNow(QWidget& window, const QWidget* focusedInstead = nullptr,
                          std::function<bool()> stillWanted = {});
