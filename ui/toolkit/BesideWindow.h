// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>
#include <QSize>
#include <vector>

// Where a window of the given frame size goes beside another window's frame,
// on a screen's available area: to its right where that leaves room for at
// least minimum.width(), else to its left; narrowed to the room there, never
// below the minimum. Where neither side has the room, the window keeps its
// size and is moved onto the screen as near the right side as it fits. The
// top is level with the other window's, moved up where the window would
// reach below the screen. Returns the frame.
QRect BesideWindow(const QRect& other, QSize preferred, QSize minimum, const QRect& screen);

// As BesideWindow, but covering none of the windows' frames (other among
// them) where the screen allows: where the place beside other covers one,
// the window goes into the free part of the screen that leaves it the most
// of its preferred height, then of its width, shrunk to that part but not
// below least, and
// as near other as that part lets it. Where no free part is that large, the
// place beside other stands. Always on the screen.
QRect BesideWindowClearOf(const QRect& other, const std::vector<QRect>& windows, QSize preferred,
                          QSize minimum, QSize least, const QRect& screen);
