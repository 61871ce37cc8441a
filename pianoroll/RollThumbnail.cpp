// SPDX-License-Identifier: GPL-3.0-or-later
#include "pianoroll/RollThumbnail.h"

#include <algorithm>
#include <cmath>

namespace {

using M = RollMetrics;

void Put(RollPicture& picture, const RollRect& rect) {
    picture.primitives.emplace_back(std::in_place_type<RollRect>, rect);
}
void Put(RollPicture& picture, const RollLine& line) {
    picture.primitives.emplace_back(std::in_place_type<RollLine>, line);
}

// The thumbnail's primitives, its background first, appended to picture.
void AddThumbnail(RollPicture& picture, const TimedMelody& melody, double x, double y, double width,
                  double height) {
    Put(picture, RollRect{RectClass::Background, x, y, width, height});
    // Beats are rounded up, so a last beat begun counts whole: 25600 ms make 64 beats, 25601 ms
    // make 65. An empty melody counts as one beat, which keeps the division below from dividing by
    // zero.
    const std::uint64_t beats =
        std::max<std::uint64_t>(1, (melody.lengthMs + M::BeatMs - 1) / M::BeatMs);
    // The whole melody is fitted to the box, so a longer one has narrower beats: 64 beats in 256
    // pixels take 4 each, 128 take 2.
    const double beatWidth = width / static_cast<double>(beats);
    // The end is included, so that a melody of 64 beats also has a line at its right edge; one of
    // 6 beats has lines at 0 and 4 only.
    for (std::uint64_t beat = 0; beat <= beats; beat += M::BeatsToAStrongBeat) {
        const double at = x + static_cast<double>(beat) * beatWidth;
        Put(picture, RollLine{LineClass::StrongBeat, at, y, at, y + height, 0.5});
    }
    Put(picture, RollLine{LineClass::Frame, x, y, x + width, y, 1});
    Put(picture, RollLine{LineClass::Frame, x, y + height, x + width, y + height, 1});
    // The lowest and highest notes are dereferenced below, which needs at least one note. A melody
    // of rests alone keeps its grid and frame.
    if (melody.notes.empty())
        return;

    const auto [low, high] =
        std::minmax_element(melody.notes.begin(), melody.notes.end(),
                            [](const TimedNote& a, const TimedNote& b) { return a.note < b.note; });
    const std::int32_t lowest = low->note, highest = high->note;
    // Both ends count, so there is at least one row and the division by rows is sound: notes 10 to
    // 19 make 10 rows.
    const double rows = static_cast<double>(highest - lowest + 1);
    // Inside the frame, a pixel clear of it; the rows centred when they are
    // fewer than the box has room for.
    const double room = height - 2;
    // In a box 40 high the room is 38. Ten rows get 3.8 pixels each; five would get 7.6 but are
    // held to 4, fill 20 and start 10 below the box's top.
    const double rowHeight = std::min(ThumbnailMetrics::MostRowHeight, room / rows);
    const double top = y + 1 + (room - rowHeight * rows) / 2;
    const double pixelsPerMs = beatWidth / M::BeatMs;
    // A bar leaves a gap before the next beat where the beat is wide enough
    // for one, so that repeated notes read apart.
    const double gap = beatWidth >= 3 ? 1 : 0;
    for (std::size_t i = 0; i < melody.notes.size(); ++i) {
        const TimedNote& note = melody.notes[i];
        // y grows downwards, so the highest note is in row 0. The least sizes keep a bar visible:
        // 60 rows would be about 0.63 pixels high, and their bars are drawn 1 high and overlap a
        // little.
        RollRect bar{RectClass::Note, x + static_cast<double>(note.startMs) * pixelsPerMs,
                     top + static_cast<double>(highest - note.note) * rowHeight,
                     std::max(static_cast<double>(note.durationMs) * pixelsPerMs - gap, 0.5),
                     std::max(rowHeight, 1.0)};
        bar.noteIndex = i;
        bar.position = note.position;
        bar.note = note.note;
        Put(picture, bar);
    }
}

} // namespace

RollPicture LayOutThumbnail(const TimedMelody& melody, double x, double y, double width,
                            double height) {
    RollPicture picture;
    // The picture reaches from the origin to the box's far corner, so an offset box leaves its
    // offset as an empty border.
    picture.width = x + width;
    picture.height = y + height;
    AddThumbnail(picture, melody, x, y, width, height);
    return picture;
}

RollPicture LayOutThumbnailGrid(const std::string& title, const std::vector<ThumbnailCell>& cells,
                                int columns) {
    using G = ThumbnailGridMetrics;
    // Column numbers and row counts are found by dividing by this, so it must be at least 1.
    columns = std::max(columns, 1);
    std::size_t lines = 0;
    for (const ThumbnailCell& cell : cells)
        lines = std::max(lines, cell.lines.size());
    // The cell with the most lines sets the height for the whole grid, which keeps the rows level.
    const double cellHeight =
        ThumbnailMetrics::Height + 4 + static_cast<double>(lines) * G::LineHeight;
    // Rounded up: 7 cells in 3 columns take 3 rows, and no cells take none.
    const std::size_t rows =
        (cells.size() + static_cast<std::size_t>(columns) - 1) / static_cast<std::size_t>(columns);
    const int used = static_cast<int>(std::min<std::size_t>(cells.size(), columns));

    RollPicture picture;
    // Only columns in use add width, so 2 cells in a grid of 5 columns make a picture two cells
    // wide. An empty grid keeps the width of one cell for its title.
    picture.width =
        2 * G::Margin + std::max(used, 1) * G::CellWidth + (std::max(used, 1) - 1) * G::Gap;
    picture.height =
        G::Margin + G::TitleBand + static_cast<double>(rows) * (cellHeight + G::Gap) + G::Margin;
    Put(picture, RollRect{RectClass::Background, 0, 0, picture.width, picture.height});
    // The title goes in before the cells, whose first lines are of class Title too: RollSvg names
    // the document after the first such text.
    picture.primitives.emplace_back(std::in_place_type<RollText>,
                                    RollText{TextClass::Title, G::Margin, G::Margin + G::TitleSize,
                                             TextAnchor::Start, G::TitleSize, title});
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // With 3 columns, cell 4 is in column 1 of row 1, so its x is 8 + 356 = 364.
        const double x = G::Margin + static_cast<double>(i % static_cast<std::size_t>(columns)) *
                                         (G::CellWidth + G::Gap);
        const double y =
            G::Margin + G::TitleBand +
            static_cast<double>(i / static_cast<std::size_t>(columns)) * (cellHeight + G::Gap);
        // An index and not a pointer, because the vector may move its elements as it grows. It
        // marks where this cell's primitives begin; the box's background gets the cell's number as
        // well as the bars.
        const std::size_t firstNote = picture.primitives.size();
        AddThumbnail(picture, cells[i].melody, x, y, ThumbnailMetrics::Width,
                     ThumbnailMetrics::Height);
        // The grid's notes tell their cell as a stacked roll does.
        for (std::size_t p = firstNote; p < picture.primitives.size(); ++p)
            if (auto* rect = std::get_if<RollRect>(&picture.primitives[p]))
                rect->roll = static_cast<int>(i);
        // Each baseline is 3 pixels above the bottom of its 12-pixel line: the first at y + 53,
        // the second at y + 65.
        for (std::size_t line = 0; line < cells[i].lines.size(); ++line)
            picture.primitives.emplace_back(
                std::in_place_type<RollText>,
                RollText{line == 0 ? TextClass::Title : TextClass::KeyName, x,
                         y + ThumbnailMetrics::Height + 4 +
                             static_cast<double>(line + 1) * G::LineHeight - 3,
                         TextAnchor::Start, G::LineSize, cells[i].lines[line]});
    }
    return picture;
}
