// SPDX-License-Identifier: GPL-3.0-or-later
// The small piano roll of the gallery and of varnel sweep's picture, alone
// and in a grid.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "pianoroll/RollSvg.h"
#include "pianoroll/RollThumbnail.h"

namespace {

// Copies the primitives of one type out of a picture in their drawing order. The tests read
// pictures through this and Notes, and pair the results with melodies or cells by index, so that
// order has to be kept.
template <class T> std::vector<T> All(const RollPicture& picture) {
    std::vector<T> found;
    for (const RollPrimitive& p : picture.primitives)
        if (const T* item = std::get_if<T>(&p))
            found.push_back(*item);
    return found;
}

// Leaves out the background and any other rect that is not a bar, so that the n-th result can be
// held against the n-th note of a melody.
std::vector<RollRect> Notes(const RollPicture& picture) {
    std::vector<RollRect> notes;
    for (const RollRect& r : All<RollRect>(picture))
        if (r.kind == RectClass::Note)
            notes.push_back(r);
    return notes;
}

// 64 positions of 400 ms: notes 5, 6, 7 climbing, with a rest at position 3.
TimedMelody Climb(int rows) {
    // rows is the number of different notes the melody cycles through and must be above 0 because
    // of the modulo. With 3 rows, position 5 gets note 5 + 4 % 3 = 6 and starts at 1600 ms.
    // Skipping position 3 leaves 63 notes and a silent gap from 800 to 1200 ms.
    TimedMelody melody{"T", "", {}, 64 * 400};
    for (int p = 1; p <= 64; ++p)
        if (p != 3)
            melody.notes.push_back(
                {p, 5 + (p - 1) % rows, 440, static_cast<std::uint64_t>(p - 1) * 400, 400});
    return melody;
}

TEST(RollThumbnail, PutsTheMelodyInItsBoxHighNotesUpTimeToTheRight) {
    // From a single row to 60 of them, so that both the limit on row height and the squeezing of
    // many rows into the box are exercised.
    for (int rows : {1, 3, 12, 60}) {
        SCOPED_TRACE(rows);
        const TimedMelody melody = Climb(rows);
        const RollPicture picture = LayOutThumbnail(melody, 10, 20);
        // The picture is measured from 0, so the offset of the box adds to its size.
        EXPECT_EQ(picture.width, 10 + ThumbnailMetrics::Width);
        EXPECT_EQ(picture.height, 20 + ThumbnailMetrics::Height);
        const std::vector<RollRect> notes = Notes(picture);
        ASSERT_EQ(notes.size(), melody.notes.size());
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const RollRect& bar = notes[i];
            const TimedNote& note = melody.notes[i];
            EXPECT_EQ(bar.position, note.position);
            EXPECT_EQ(bar.note, note.note);
            EXPECT_EQ(bar.noteIndex, i);
            // Four pixels a beat: the bar of position p starts at 4 (p - 1).
            EXPECT_DOUBLE_EQ(bar.x, 10 + 4.0 * (note.position - 1));
            // The bar of position 1 starts at 10 and must end by 14, where position 2 begins.
            EXPECT_LE(bar.x + bar.width, 10 + 4.0 * note.position) << "a gap before the next";
            EXPECT_GT(bar.y, 20);
            EXPECT_LT(bar.y + bar.height, 20 + ThumbnailMetrics::Height);
            EXPECT_LE(bar.height, ThumbnailMetrics::MostRowHeight);
        }
        // A higher note stands higher, the same note at the same height.
        for (const RollRect& a : notes)
            for (const RollRect& b : notes)
                if (a.note > b.note) {
                    // y grows downwards, so a higher note has the smaller y.
                    EXPECT_LT(a.y, b.y);
                } else if (a.note == b.note) {
                    EXPECT_EQ(a.y, b.y);
                }
    }
}

TEST(RollThumbnail, CentresAMelodyOfFewNotes) {
    const RollPicture picture = LayOutThumbnail(Climb(1));
    const std::vector<RollRect> notes = Notes(picture);
    ASSERT_FALSE(notes.empty());
    // With one row there is nothing else to balance, so the middle of the bar must fall on the
    // middle of the box.
    EXPECT_DOUBLE_EQ(notes.front().y + notes.front().height / 2, ThumbnailMetrics::Height / 2);
}

TEST(RollThumbnail, AMelodyWithoutNotesIsAnEmptyBox) {
    const RollPicture picture = LayOutThumbnail(TimedMelody{"T", "", {}, 0});
    EXPECT_TRUE(Notes(picture).empty());
    // front() on an empty vector is undefined, hence the assertion first.
    ASSERT_FALSE(picture.primitives.empty());
    EXPECT_EQ(std::get<RollRect>(picture.primitives.front()).kind, RectClass::Background);
}

TEST(RollThumbnail, AGridPutsItsCellsInRowsUnderTheTitle) {
    std::vector<ThumbnailCell> cells;
    // The cells differ in their number of rows, 2 to 6, but each has 63 notes, 315 in all.
    for (int k = 0; k < 5; ++k)
        cells.push_back({Climb(k + 2), {"cell " + std::to_string(k), "second line"}});
    // Five cells in two columns make three rows, the last one half empty.
    const RollPicture picture = LayOutThumbnailGrid("The title", cells, 2);
    using G = ThumbnailGridMetrics;
    EXPECT_EQ(picture.width, 2 * G::Margin + 2 * G::CellWidth + G::Gap);
    const std::vector<RollText> texts = All<RollText>(picture);
    // One title and two caption lines a cell, 11 texts: the lines of cell k stand at 1 + 2k and 2
    // + 2k. The melodies' own title "T" is not drawn.
    ASSERT_EQ(texts.size(), 1u + 2 * cells.size());
    EXPECT_EQ(texts[0].text, "The title");
    EXPECT_EQ(texts[0].kind, TextClass::Title);
    const std::vector<RollRect> notes = Notes(picture);
    std::size_t expected = 0;
    for (const ThumbnailCell& cell : cells)
        expected += cell.melody.notes.size();
    ASSERT_EQ(notes.size(), expected);
    // Cell k: column k % 2, row k / 2; its notes carry k and lie in it.
    double rowHeight = 0;
    for (const RollRect& bar : notes) {
        const int k = bar.roll;
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 5);
        // Cell 3, for example, is in column 1, so its left edge is one cell width and one gap past
        // the margin.
        const double left = G::Margin + (k % 2) * (G::CellWidth + G::Gap);
        EXPECT_GE(bar.x, left);
        EXPECT_LE(bar.x + bar.width, left + ThumbnailMetrics::Width);
        // Despite its name this holds the y of a bar of cell 2, the last one seen, and is compared
        // below with the caption of cell 0.
        if (k == 2)
            rowHeight = bar.y;
    }
    for (std::size_t k = 0; k < cells.size(); ++k) {
        const RollText& first = texts[1 + 2 * k];
        const RollText& second = texts[2 + 2 * k];
        EXPECT_EQ(first.text, "cell " + std::to_string(k));
        EXPECT_EQ(first.kind, TextClass::Title);
        EXPECT_EQ(second.kind, TextClass::KeyName);
        EXPECT_LT(first.y, second.y);
        EXPECT_DOUBLE_EQ(first.x, G::Margin + (k % 2) * (G::CellWidth + G::Gap));
    }
    // Indices 1, 3 and 5 are the first caption lines of cells 0, 1 and 2.
    EXPECT_LT(texts[1].y, texts[5].y) << "cell 2 stands below cell 0";
    EXPECT_EQ(texts[1].y, texts[3].y) << "cells 0 and 1 stand side by side";
    EXPECT_GT(rowHeight, texts[1].y);
    EXPECT_LE(texts.back().y, picture.height);

    // As SVG every bar is a note, and only the bars.
    const std::string svg = RollSvg(picture);
    std::size_t bars = 0;
    for (std::size_t at = svg.find("class=\"note\""); at != std::string::npos;
         at = svg.find("class=\"note\"", at + 1))
        ++bars;
    EXPECT_EQ(bars, expected);
    // The first caption line of each cell has the Title kind as well, yet the document's title is
    // the grid's own.
    EXPECT_NE(svg.find("<title>The title</title>"), std::string::npos);
}

} // namespace
