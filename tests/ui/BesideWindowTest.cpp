// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "ui/toolkit/BesideWindow.h"

namespace {

// The synthesis window as it first stands, and a view that asks for 600 x 340
// and takes no less than 360 wide.
const QRect Synthesis(69, 38, 557, 514);
const QSize Preferred(600, 340);
const QSize Minimum(360, 200);

struct PlaceCase {
    const char* what;
    QRect other;
    QRect screen;
    QRect expected;
};

// The other window's right edge, 69 + 557 = 626, decides the first rows: a 1280 screen leaves 654,
// enough for 600; 1024 leaves 398, still above the minimum 360, so the view narrows; 800 leaves
// 174, so the view goes to 800 - 600 = 200 and overlaps. The top follows the other window unless
// the foot would leave the screen, as in 800 - 340 = 460.
const PlaceCase PlaceCases[] = {
    {"room on the right", Synthesis, {0, 0, 1280, 800}, {626, 38, 600, 340}},
    {"narrowed to the room on the right", Synthesis, {0, 0, 1024, 768}, {626, 38, 398, 340}},
    {"too little on the right, room on the left",
     {700, 38, 557, 514},
     {0, 0, 1280, 800},
     {100, 38, 600, 340}},
    {"narrowed on the left", {400, 38, 557, 514}, {0, 0, 1100, 800}, {0, 38, 400, 340}},
    {"no room either side: onto the screen at the right",
     Synthesis,
     {0, 0, 800, 600},
     {200, 38, 600, 340}},
    {"a screen narrower than the view", Synthesis, {0, 0, 500, 600}, {0, 38, 500, 340}},
    {"moved up to stay on the screen",
     {69, 500, 557, 514},
     {0, 0, 1280, 800},
     {626, 460, 600, 340}},
    {"a screen that does not start at 0",
     {1300, 60, 557, 514},
     {1280, 20, 1280, 1004},
     {1857, 60, 600, 340}},
};

TEST(BesideWindowTest, StandsToTheRightWhereThereIsRoomElseLeftElseOnTheScreen) {
    for (const PlaceCase& c : PlaceCases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(BesideWindow(c.other, Preferred, Minimum, c.screen), c.expected);
    }
}

// The windows as they first stand: the main window, the BESM-4 window and
// the synthesis window; the view takes no less than 170 wide where it must
// keep clear of them.
const QRect Main(0, 0, 570, 405);
const QRect Besm4(137, 75, 583, 377);
const QSize Least(170, 200);

// translate changes the rectangle in place, so it works on the by-value copy and the constant
// passed in stays put.
QRect Shifted(QRect rect, QPoint by) {
    rect.translate(by);
    return rect;
}

struct ClearCase {
    const char* what;
    std::vector<QRect> windows; // the synthesis window first
    QRect screen;
    QRect expected;
    bool clear; // whether it covers none of the windows
};

// A free strip must be at least 170 wide and 200 high. With the BESM-4 window, whose right edge is
// 137 + 583 = 720, 800x600 leaves 80 at the right and 600 - 552 = 48 below, so the overlap stands.
// On 1024x768 both strips are large enough, 304 x 340 and 600 x 216, and the one that keeps the
// full height wins.
const ClearCase ClearCases[] = {
    {"room beside: the place beside stands",
     {Synthesis, Main},
     {0, 0, 1024, 768},
     {626, 38, 398, 340},
     true},
    {"800x600: the strip right of the synthesis window",
     {Synthesis, Main},
     {0, 0, 800, 600},
     {626, 38, 174, 340},
     true},
    {"800x600 with the BESM-4 window too: no free part, the place beside stands",
     {Synthesis, Main, Besm4},
     {0, 0, 800, 600},
     {200, 38, 600, 340},
     false},
    {"1024x768 with the BESM-4 window: right of it at full height, not lower below",
     {Synthesis, Main, Besm4},
     {0, 0, 1024, 768},
     {720, 38, 304, 340},
     true},
    {"a wide short screen: the full height right of the windows",
     {Synthesis, Main, Besm4},
     {0, 0, 1400, 700},
     {720, 38, 600, 340},
     true},
    {"a tall screen: below the synthesis window at full size",
     {Synthesis, Main, Besm4},
     {0, 0, 800, 1000},
     {69, 552, 600, 340},
     true},
    {"a screen smaller than the windows: on the screen all the same",
     {Synthesis, Main},
     {0, 0, 640, 480},
     {40, 38, 600, 340},
     false},
    {"a screen that does not start at 0",
     {Shifted(Synthesis, {1280, 20}), Shifted(Main, {1280, 20})},
     {1280, 20, 800, 600},
     {1906, 58, 174, 340},
     true},
};

TEST(BesideWindowTest, KeepsClearOfTheWindowsWhereTheScreenAllowsAndStaysOnIt) {
    for (const ClearCase& c : ClearCases) {
        SCOPED_TRACE(c.what);
        // The front window is the one to stand beside and also one of those to keep clear of.
        const QRect placed =
            BesideWindowClearOf(c.windows.front(), c.windows, Preferred, Minimum, Least, c.screen);
        EXPECT_EQ(placed, c.expected);
        // Holds for the rows marked as not clear too: covering a window is accepted, leaving the
        // screen is not.
        EXPECT_TRUE(c.screen.contains(placed));
        // Rectangles that only touch do not intersect: a view at x = 626 is clear of a window
        // whose last column is 625.
        bool covers = false;
        for (const QRect& window : c.windows)
            covers = covers || placed.intersects(window);
        EXPECT_EQ(!covers, c.clear);
    }
}

} // namespace
