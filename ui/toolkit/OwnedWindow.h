// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// A window that the main window owns: no taskbar entry of its own, kept in
// front of its owner and minimised and restored with it. Qt gives a window
// with a parent these traits on some platforms but not on X11, where the
// window manager learns them only from WM_TRANSIENT_FOR and the skip-taskbar
// state; this sets both once the window has been shown. Elsewhere it does
// nothing beyond what Qt does.
void KeepOwnedByParentWindow(QWidget& window);
