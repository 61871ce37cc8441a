// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "importing/SourceLines.h"

// How a tune becomes a source melody of 64 note numbers, one a position.
//
// - The line: the lines that --track, --channel, --part and --voice name (all
//   of them when none is given); a percussion line only when --channel or
//   --voice names it. Of these, the one with the most notes (the first of
//   equals).
// - One position an onset: at each onset the highest note sounding from it,
//   as melody extractors take the tune out of chords; the others are counted
//   as dropped. A note's length and the rests take no position: the melody
//   plays every position for 400 ms, so only the order of the pitches stays.
// - 64 positions from note `from` (counted from 1 among the onsets); a line
//   with fewer is refused unless `repeat`, which goes on from `from` again.
// - Whole octaves up or down, the fewest that put every note into 1..60 (note
//   n is MIDI key n + 56): the tune's intervals stay as they are. A tune that
//   spans more than 60 semitones, or that no whole octave fits, is refused.
struct LineChoice {
    std::optional<int> track;
    std::optional<int> channel;
    std::optional<std::string> part;
    std::optional<std::string> voice;
};

struct ImportSettings {
    LineChoice line;
    int from = 1;
    bool repeat = false;
};

struct ImportedMelody {
    SourceLine line;   // the line taken, without its notes
    int lineCount = 0; // lines with notes in the tune
    int notesRead = 0; // the line's notes, chords' notes each counted
    int dropped = 0;   // lower notes of chords
    int onsets = 0;    // positions the line gives
    int rests = 0;
    int leftOut = 0;       // grace notes
    int transposition = 0; // semitones, a multiple of 12
    int first = 1;         // the first note taken
    bool repeated = false; // the line was shorter than 64 notes from `first`
    TMelod melody{};
};

// Throws ImportRefused with the reason when the tune cannot be taken.
ImportedMelody TakeMelody(const SourceTune& tune, const ImportSettings& settings);

// "track 2, channel 1", "part P1, voice 1", "voice 1" in the program's language.
std::string LineLabel(const SourceTune& tune, const SourceLine& line);
