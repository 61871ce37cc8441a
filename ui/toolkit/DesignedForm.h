// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRect>

class QFont;
class QLabel;
class QPushButton;
class QString;
class QWidget;

// How a form designed at 96 pixels per inch sits on the screen: its outer frame
// (title bar and borders included) at a stored position and size, and its
// controls at fixed places inside a client area that scrolls when it is made
// smaller than the visible controls need.

// Moves and sizes window so that its outer frame covers frame. The thickness of
// the frame is known only after the window manager has decorated the window, so
// the client size is corrected once, the first time a frame shows up; without a
// window manager the client area is the whole rectangle.
void PlaceWindowFrame(QWidget& window, const QRect& frame);

// Gives form a scrolling client area and returns the widget that the controls
// go on, with its origin at the top left of the client area.
QWidget* MakeScrollingClient(QWidget& form);

// Fixes the scroll range of a client made by MakeScrollingClient to what its
// visible controls cover; hidden controls do not count.
void FitScrollRangeToVisibleControls(QWidget& client);

// Names a control after its field, puts it at its designed place and gives it
// its font.
void PlaceControl(QWidget& control, const char* name, const QRect& geometry, const QFont& font);

// The property of a label made by MakeLabel that holds its designed width.
inline constexpr const char* DesignedWidthProperty = "designedWidth";

// A label with its text at the top left of its box, widened where its font
// needs more room than the designed width.
QLabel* MakeLabel(QWidget* client, const char* name, const QString& text, const QRect& geometry,
                  const QFont& font);

// A push button that Return presses while it has the focus, as on a dialog.
QPushButton* MakeButton(QWidget* client, const char* name, const QString& caption,
                        const QRect& geometry, const QFont& font);
