// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "pianoroll/RollLayout.h"
#include "pianoroll/TimedMelody.h"

// A melody drawn small, in a box of a fixed size: its bars from its lowest
// note at the bottom to its highest at the top, a line every fourth beat, a
// frame above and below; no note names and no title. The gallery of
// composed melodies draws one a row, and varnel sweep's picture puts them in
// a grid.
struct ThumbnailMetrics {
    static constexpr double Width = 256; // 64 beats of 4 pixels
    static constexpr double Height = 40;
    static constexpr double MostRowHeight = 4; // a melody of few notes is not stretched
};

// The primitives start with the background of the box at (x, y).
RollPicture LayOutThumbnail(const TimedMelody& melody, double x = 0, double y = 0,
                            double width = ThumbnailMetrics::Width,
                            double height = ThumbnailMetrics::Height);

// One cell of a grid: a thumbnail with lines of text below it, the first
// one dark (TextClass::Title), the others grey.
struct ThumbnailCell {
    TimedMelody melody;
    std::vector<std::string> lines;
};

struct ThumbnailGridMetrics {
    static constexpr double Margin = 8;
    static constexpr double Gap = 16; // between cells, either way
    static constexpr double TitleSize = 14;
    static constexpr double TitleBand = 24;
    static constexpr double LineSize = 9;
    static constexpr double LineHeight = 12;
    static constexpr double CellWidth = 340; // room for a line of about 60 letters
};

// The cells `columns` to a row, in their order, under the picture's title.
RollPicture LayOutThumbnailGrid(const std::string& title, const std::vector<ThumbnailCell>& cells,
                                int columns);
