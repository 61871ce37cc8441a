#include <gtest/gtest.h>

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

} // namespace
