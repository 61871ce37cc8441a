// SPDX-License-Identifier: GPL-3.0-or-later
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "pianoroll/RollLayout.h"

namespace {

// Three notes over three rows (A4, A#4, B4) and a rest: 13 for 400 ms, 15
// for 800 ms, 400 ms of silence, 13 again. Five beats of 400 ms.
TimedMelody Sample() {
    // Position 3 is missing from the notes: the rest shows only as the gap between 1200, where the
    // second note ends (400 + 800), and 1600, where the third starts. So the third note has
    // position 4 but index 2, which lets the tests tell the two numbers apart. The length is 1600
    // + 400 = 2000 ms.
    return {"T", "", {{1, 13, 440, 0, 400}, {2, 15, 494, 400, 800}, {4, 13, 440, 1600, 400}}, 2000};
}

// Copies the primitives of one variant alternative and keeps their order. The copies let callers
// pass a temporary picture, as in All<RollLine>(LayOutRoll(Sample())), and the order lets them
// compare the result with a table index by index.
template <class T> std::vector<T> All(const RollPicture& picture) {
    std::vector<T> found;
    for (const RollPrimitive& p : picture.primitives)
        if (const T* item = std::get_if<T>(&p))
            found.push_back(*item);
    return found;
}

// The type alone does not separate them: the background, the black-key lanes and the note bars are
// all RollRect, so the kind decides.
std::vector<RollRect> RectsOf(const RollPicture& picture, RectClass kind) {
    std::vector<RollRect> found;
    for (const RollRect& r : All<RollRect>(picture))
        if (r.kind == kind)
            found.push_back(r);
    return found;
}

// At scale 1: margin 8, the roll starts at x 40 (a name column of 32) and
// y 32 (a title band of 24); rows are 10 high, a beat is 24 wide.
TEST(RollLayoutTest, GeometryOfASmallMelody) {
    const RollPicture picture = LayOutRoll(Sample());
    // 40 + 120 + 8 = 168 wide and 32 + 30 + 8 = 70 high; other tests build on these two sums.
    EXPECT_EQ(picture.width, 40 + 5 * 24 + 8);
    EXPECT_EQ(picture.height, 32 + 3 * 10 + 8);

    const std::vector<RollRect> background = RectsOf(picture, RectClass::Background);
    ASSERT_EQ(background.size(), 1u);
    // The background must be the first primitive: drawn in order, it would otherwise cover what
    // came before it.
    EXPECT_EQ(std::get<RollRect>(picture.primitives.front()).kind, RectClass::Background);
    EXPECT_EQ(background[0].width, picture.width);
    EXPECT_EQ(background[0].height, picture.height);

    // Only A#4, the middle row, is a black key's lane.
    const std::vector<RollRect> lanes = RectsOf(picture, RectClass::Grid);
    // Note 14 (A#4) is never played in the sample, yet it has a row: rows run from the lowest to
    // the highest note without gaps. B4 takes y 32 to 42, so this lane starts at 42.
    ASSERT_EQ(lanes.size(), 1u);
    EXPECT_EQ(lanes[0].x, 40);
    EXPECT_EQ(lanes[0].y, 42);
    EXPECT_EQ(lanes[0].width, 120);
    EXPECT_EQ(lanes[0].height, 10);

    // Expected values of one bar. position is the note's place in the melody, counting rests,
    // while noteIndex is its index in the notes vector; the last bar has 4 and 2.
    struct Bar {
        double x, y, width, height;
        int position, note;
        std::size_t noteIndex;
    };
    // A bar keeps a pixel clear of its row's edges and of the next beat.
    const Bar bars[] = {
        {40, 53, 23, 8, 1, 13, 0},
        {64, 33, 47, 8, 2, 15, 1},
        {136, 53, 23, 8, 4, 13, 2},
    };
    // The second bar, traced: it starts at 400 ms, one beat in, so x is 40 + 24 = 64; 800 ms are
    // two beats, so its width is 48 - 1 = 47. Note 15 is the top row, so y is 32 + 1 = 33, and the
    // height is 10 - 2 = 8.
    const std::vector<RollRect> notes = RectsOf(picture, RectClass::Note);
    // The sizes must agree before the loop, which indexes both lists with the same i.
    ASSERT_EQ(notes.size(), std::size(bars));
    for (std::size_t i = 0; i < notes.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(notes[i].x, bars[i].x);
        EXPECT_EQ(notes[i].y, bars[i].y);
        EXPECT_EQ(notes[i].width, bars[i].width);
        EXPECT_EQ(notes[i].height, bars[i].height);
        EXPECT_EQ(notes[i].position, bars[i].position);
        EXPECT_EQ(notes[i].note, bars[i].note);
        EXPECT_EQ(notes[i].noteIndex, bars[i].noteIndex);
        EXPECT_EQ(notes[i].roll, 0);
    }
}

TEST(RollLayoutTest, OneGridLinePerBeatAStrongerOneEveryFourth) {
    const std::vector<RollLine> lines = All<RollLine>(LayOutRoll(Sample()));
    struct Expected {
        LineClass kind;
        double x1, y1, x2, y2, width;
    };
    // Five beats have six edges, k = 0 to 5, at x = 40 + 24k. Edges 0 and 4 are the strong ones,
    // hence x 40 and 136. The order counts too: the beat lines from left to right, then the
    // frame's top and bottom.
    const Expected expected[] = {
        {LineClass::StrongBeat, 40, 32, 40, 62, 1},   {LineClass::Beat, 64, 32, 64, 62, 0.5},
        {LineClass::Beat, 88, 32, 88, 62, 0.5},       {LineClass::Beat, 112, 32, 112, 62, 0.5},
        {LineClass::StrongBeat, 136, 32, 136, 62, 1}, {LineClass::Beat, 160, 32, 160, 62, 0.5},
        {LineClass::Frame, 40, 32, 160, 32, 1},       {LineClass::Frame, 40, 62, 160, 62, 1},
    };
    ASSERT_EQ(lines.size(), std::size(expected));
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(lines[i].kind, expected[i].kind);
        EXPECT_EQ(lines[i].x1, expected[i].x1);
        EXPECT_EQ(lines[i].y1, expected[i].y1);
        EXPECT_EQ(lines[i].x2, expected[i].x2);
        EXPECT_EQ(lines[i].y2, expected[i].y2);
        EXPECT_EQ(lines[i].width, expected[i].width);
    }
}

TEST(RollLayoutTest, TitleAboveAndNoteNamesAtTheLeft) {
    const std::vector<RollText> texts = All<RollText>(LayOutRoll(Sample()));
    struct Expected {
        TextClass kind;
        double x, y;
        TextAnchor anchor;
        double size;
        std::string text;
    };
    // Key names are anchored at their end, 4 short of the roll's left edge at 40. Each baseline
    // lies 8 below the top of its row: 32 + 8 = 40 for B4, then 10 more for each row down.
    const Expected expected[] = {
        {TextClass::Title, 8, 22, TextAnchor::Start, 14, "T"},
        {TextClass::KeyName, 36, 40, TextAnchor::End, 8, "B4"},
        {TextClass::KeyName, 36, 50, TextAnchor::End, 8, "A#4"},
        {TextClass::KeyName, 36, 60, TextAnchor::End, 8, "A4"},
    };
    ASSERT_EQ(texts.size(), std::size(expected));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(texts[i].kind, expected[i].kind);
        EXPECT_EQ(texts[i].x, expected[i].x);
        EXPECT_EQ(texts[i].y, expected[i].y);
        EXPECT_EQ(texts[i].anchor, expected[i].anchor);
        EXPECT_EQ(texts[i].size, expected[i].size);
        EXPECT_EQ(texts[i].text, expected[i].text);
    }
}

TEST(RollLayoutTest, TheTitleLineCarriesANewMelodysSettings) {
    TimedMelody melody = Sample();
    melody.title = "Новая мелодия";
    melody.settings = "последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1";
    const std::vector<RollText> texts = All<RollText>(LayOutRoll(melody));
    ASSERT_FALSE(texts.empty());
    // The title and the settings are joined with a colon and a space. With empty settings, as in
    // the plain sample, the title stands alone without the colon.
    EXPECT_EQ(texts[0].text, "Новая мелодия: последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1");
}

// A melody that sounds nothing still has a row and a beat to show, and the
// picture is wide enough for its title: letters, not UTF-8 bytes, count.
TEST(RollLayoutTest, AnEmptyMelodyKeepsOneRowOneBeatAndRoomForTheTitle) {
    const std::string forty = "абвгдеёжзийклмнопрстabcdefghijklmnopqrst";
    // Guards the test's own premise: size() counts bytes, so 40 letters give 60.
    ASSERT_EQ(forty.size(), 20u * 2 + 20u); // a Cyrillic letter takes two bytes
    struct Case {
        std::string title;
        double width;
    };
    // With no title the single beat sets the width, 72. The forty letters need 392, or 9.8 each,
    // plus a margin of 8 on both sides; counting bytes would give 60 * 9.8 = 588 instead.
    const Case cases[] = {{"", 40 + 24 + 8}, {forty, 8 + 392 + 8}};
    for (const Case& c : cases) {
        const RollPicture picture = LayOutRoll({c.title, "", {}, 0});
        EXPECT_DOUBLE_EQ(picture.width, c.width) << c.title;
        EXPECT_EQ(picture.height, 32 + 10 + 8);
        EXPECT_TRUE(RectsOf(picture, RectClass::Note).empty());
        EXPECT_EQ(All<RollLine>(picture).size(), 2u + 2u); // two beat edges, the frame
    }
}

TEST(RollLayoutTest, TwiceTheScaleIsTheSamePictureTwiceAsLarge) {
    const RollPicture one = LayOutRoll(Sample());
    const RollPicture two = LayOutRoll(Sample(), 2);
    EXPECT_EQ(two.width, 2 * one.width);
    EXPECT_EQ(two.height, 2 * one.height);
    ASSERT_EQ(one.primitives.size(), two.primitives.size());
    for (std::size_t i = 0; i < one.primitives.size(); ++i) {
        SCOPED_TRACE(i);
        // The same alternative must stand at the same index in both pictures, because std::get
        // throws on any other one.
        ASSERT_EQ(one.primitives[i].index(), two.primitives[i].index());
        if (const auto* r = std::get_if<RollRect>(&one.primitives[i])) {
            const auto& d = std::get<RollRect>(two.primitives[i]);
            EXPECT_EQ((std::vector{d.x, d.y, d.width, d.height}),
                      (std::vector{2 * r->x, 2 * r->y, 2 * r->width, 2 * r->height}));
            // Only geometry scales; positions and texts stay as they are.
            EXPECT_EQ(d.position, r->position);
        } else if (const auto* l = std::get_if<RollLine>(&one.primitives[i])) {
            const auto& d = std::get<RollLine>(two.primitives[i]);
            // The stroke width doubles along with the end points.
            EXPECT_EQ((std::vector{d.x1, d.y1, d.x2, d.y2, d.width}),
                      (std::vector{2 * l->x1, 2 * l->y1, 2 * l->x2, 2 * l->y2, 2 * l->width}));
        } else {
            const auto& t = std::get<RollText>(one.primitives[i]);
            const auto& d = std::get<RollText>(two.primitives[i]);
            EXPECT_EQ((std::vector{d.x, d.y, d.size}), (std::vector{2 * t.x, 2 * t.y, 2 * t.size}));
            EXPECT_EQ(d.text, t.text);
        }
    }
}

TEST(RollLayoutTest, HitTestingFindsTheBarUnderThePoint) {
    const RollPicture picture = LayOutRoll(Sample());
    struct Case {
        double x, y;
        std::optional<int> position;
    };
    // A bar includes its left and top edges but not its right one. The first bar covers x from 40
    // up to 63 and y from 53 up to 61, so 62.9, 60.9 hits it and 63 does not. An empty optional
    // means that no bar is hit.
    const Case cases[] = {
        {40, 53, 1},                                      // the first bar's corner
        {62.9, 60.9, 1},                                  // its far corner, inside
        {63, 55, {}},                                     // the pixel between two beats
        {64, 33, 2},     {110.9, 40.9, 2}, {111, 35, {}}, // just past the long bar's end
        {70, 32.5, {}},                                   // the row's clear pixel above the bar
        {100, 45, {}},                                    // the empty middle row
        {140, 55, 4},    {20, 55, {}},                    // the names
        {-1, -1, {}},    {1000, 55, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.y);
        const RollRect* hit = NoteAt(picture, c.x, c.y);
        // Once this holds, a non-null hit implies that c.position has a value to dereference.
        ASSERT_EQ(hit != nullptr, c.position.has_value());
        if (hit != nullptr) {
            EXPECT_EQ(hit->position, *c.position);
        }
    }
}

TEST(RollLayoutTest, TheNoteSoundingAtATime) {
    const TimedMelody melody = Sample();
    // Each note owns the time from its start up to, but not including, its end: 399 is still the
    // first note and 400 already the second. The result is an index into notes, not a position, so
    // 1600 gives 2. The last time does not fit in 32 bits.
    const std::pair<std::uint64_t, std::optional<std::size_t>> cases[] = {
        {0, 0},     {399, 0},   {400, 1},   {1199, 1},
        {1200, {}}, {1599, {}}, // the rest
        {1600, 2},  {1999, 2},  {2000, {}}, {1'000'000'000'000, {}},
    };
    for (const auto& [timeMs, index] : cases)
        EXPECT_EQ(NoteSoundingAt(melody, timeMs), index) << timeMs;
    EXPECT_EQ(NoteSoundingAt(TimedMelody{}, 0), std::nullopt);
}

TEST(RollLayoutTest, StackedRollsKeepTheirOwnRowsAndTitles) {
    TimedMelody second = Sample();
    second.title = "Second";
    second.notes.resize(1);
    second.notes[0].note = 40;
    // The length is a field of its own and does not follow the notes, so cutting the melody to one
    // note means setting it too.
    second.lengthMs = 400;
    const RollPicture first = LayOutRoll(Sample());
    const RollPicture alone = LayOutRoll(second);
    const RollPicture stacked = LayOutRolls({Sample(), second});
    EXPECT_EQ(stacked.width, std::max(first.width, alone.width));
    // 70 for the first roll plus 32 + 10 + 8 = 50 for the one-row second gives 120. One background
    // spans the whole stack instead of one for each roll.
    EXPECT_EQ(stacked.height, first.height + alone.height);
    ASSERT_EQ(RectsOf(stacked, RectClass::Background).size(), 1u);
    EXPECT_EQ(RectsOf(stacked, RectClass::Background)[0].height, stacked.height);

    const RollRect* bar = BarOfNote(stacked, 1, 0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->note, 40);
    // The second roll is shifted down by the first one's height: its bar at y 33 alone lands at 70
    // + 33 = 103.
    EXPECT_EQ(bar->y, first.height + RectsOf(alone, RectClass::Note)[0].y);
    const RollRect* hit = NoteAt(stacked, bar->x + 1, bar->y + 1);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->roll, 1);
    EXPECT_EQ(BarOfNote(stacked, 0, 2)->position, 4);
    // The second melody has just one note, so index 1 finds no bar and gives null.
    EXPECT_EQ(BarOfNote(stacked, 1, 1), nullptr);

    std::vector<std::string> titles;
    // The cast to int keeps std::to_string from writing decimals; the second title comes out as
    // "Second@92", from 70 + 22.
    for (const RollText& t : All<RollText>(stacked))
        if (t.kind == TextClass::Title)
            titles.push_back(t.text + "@" + std::to_string(static_cast<int>(t.y)));
    EXPECT_EQ(titles,
              (std::vector<std::string>{
                  "T@22", "Second@" + std::to_string(static_cast<int>(first.height) + 22)}));
}

} // namespace
