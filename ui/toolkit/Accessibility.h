// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// What a screen reader finds when it walks the program's windows (through
// AT-SPI on Linux). Qt gives every plain top-level widget the role of a
// filler and leaves open context menus out of the application's children,
// though they are on the screen; these put both right.

// Installs the roles once: a top-level window is a frame, a dialog a
// dialog, and a context menu, while it is open, a child of the application
// after its windows. Call before the first window is made: Qt keeps the
// description of an object from its first use.
void InstallAccessibleRoles();

// Shift+F10 anywhere in window opens the context menu that the Menu key
// opens: that of the control with the focus, or of the nearest control
// around it that has one.
void OpenContextMenuOnShiftF10(QWidget& window);
