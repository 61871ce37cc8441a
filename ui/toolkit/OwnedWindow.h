// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What the window manager is told of a window before it first sees it.
enum class SizeAtMapping {
    // The size the window has is only where it starts: the user may change it.
    Free,
    // The window has a designed size: the manager is told that it is fixed
    // when it takes the window on, so that a tiling manager floats it at that
    // size instead of tiling it to another. Qt's own size hints replace the
    // fixed ones at the window's next change of size (the fitting of its
    // frame), so that the user can still make it smaller, and the window's
    // client area then scrolls.
    Designed,
};

// Shows window, as QWidget::show does, telling the window manager first
// what it decides on when it takes a window on: with size the window's size,
// and where window has a parent, that the main window owns it (no taskbar
// entry of its own, kept in front of its owner and minimised and restored
// with it: on X11 WM_TRANSIENT_FOR and the skip-taskbar state, which Qt
// gives a window with a parent on some platforms but not on X11). Qt clears
// WM_TRANSIENT_FOR of a normal window as it maps it, so on X11 the showing
// holds the server for the moment between Qt's mapping and these
// properties: no window manager sees the window before it has them all, and
// a tiling manager floats an owned window. Elsewhere it shows the window.
void ShowToTheWindowManager(QWidget& window, SizeAtMapping size);
