#pragma once

#include <QRect>
#include <QSize>

// Where a window of the given frame size goes beside another window's frame,
// on a screen's available area: to its right where that leaves room for at
// least minimum.width(), else to its left; narrowed to the room there, never
// below the minimum. Where neither side has the room, the window keeps its
// size and is moved onto the screen as near the right side as it fits. The
// top is level with the other window's, moved up where the window would
// reach below the screen. Returns the frame.
QRect BesideWindow(const QRect& other, QSize preferred, QSize minimum, const QRect& screen);
