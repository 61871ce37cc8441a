#pragma once

#include <functional>

class QWidget;

// Reports each window of the program that the X server gives the keyboard
// focus to, in the server's own order, as the focus events arrive. Qt's
// activation events are not a faithful record of that order: when a box
// closes, Qt may call a window active before the window manager has made it
// so, and deliver a batch of focus changes out of step with the server (seen
// with openbox when a box is closed by Alt+F4 while the window manager
// holds the keyboard). Returns false, and reports nothing, where the
// program does not run on X11.
bool WatchXFocus(std::function<void(QWidget* window)> focused);
