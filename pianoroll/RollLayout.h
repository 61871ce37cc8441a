// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "pianoroll/TimedMelody.h"

// The piano roll of a melody as plain geometry, in abstract pixels: one bar
// per sounding note, higher notes further up, time to the right; the note
// names at the left; one grid line per 400 ms beat, a stronger one every
// fourth; the title line above. Every painter (the window, the SVG writer,
// the PNG drawing) draws the primitives in their order and decides nothing
// about where things go. Colours and the font are in RollPalette.h.

enum class RectClass { Background, Grid, Note }; // Grid: the lane of a black key
enum class LineClass { Beat, StrongBeat, Frame };
enum class TextClass { Title, KeyName };
enum class TextAnchor { Start, End }; // where x is: the text's left or right end

struct RollRect {
    RectClass kind = RectClass::Background;
    double x = 0, y = 0, width = 0, height = 0;
    // For a note: its roll (0 unless several are stacked), its index in that
    // melody's notes, its position and its note number.
    int roll = 0;
    std::size_t noteIndex = 0;
    int position = 0;
    std::int32_t note = 0;
};

struct RollLine {
    LineClass kind = LineClass::Beat;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 1;
};

struct RollText {
    TextClass kind = TextClass::Title;
    double x = 0, y = 0; // on the baseline
    TextAnchor anchor = TextAnchor::Start;
    double size = 10; // the font's height in pixels
    std::string text; // UTF-8
};

using RollPrimitive = std::variant<RollRect, RollLine, RollText>;

struct RollPicture {
    double width = 0, height = 0;
    std::vector<RollPrimitive> primitives; // in painting order, the background first
};

// The sizes at scale 1; scale multiplies every length, so a picture at scale
// 2 is the same picture twice as large.
struct RollMetrics {
    static constexpr double Margin = 8;
    static constexpr double TitleSize = 14;
    static constexpr double TitleBand = 24; // from the top margin to the roll
    static constexpr double KeyNameSize = 8;
    static constexpr double KeyNameColumn = 32;
    static constexpr double KeyNameGap = 4; // between a name and the roll
    static constexpr double RowHeight = 10; // one semitone
    static constexpr double BeatWidth = 24; // 400 ms
    static constexpr std::uint32_t BeatMs = 400;
    static constexpr int BeatsToAStrongBeat = 4;
};

RollPicture LayOutRoll(const TimedMelody& melody, double scale = 1);
// Several rolls one below the other, each with its title line (the four
// BESM-4 melodies); the rectangles of notes carry their roll's index.
RollPicture LayOutRolls(const std::vector<TimedMelody>& melodies, double scale = 1);

// The note whose bar holds the point, if any.
const RollRect* NoteAt(const RollPicture& picture, double x, double y);
// The bar of a melody's note, to highlight it.
const RollRect* BarOfNote(const RollPicture& picture, int roll, std::size_t noteIndex);
// The note that sounds timeMs after the melody's start, if any: a note
// sounds from its start up to, not including, its end.
std::optional<std::size_t> NoteSoundingAt(const TimedMelody& melody, std::uint64_t timeMs);
