// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "importing/SourceLines.h"
#include "importing/TuneChoice.h"

// How a tune becomes a source melody of 64 note numbers, one a position.
//
// - The line: of the lines that --track, --channel, --part and --voice name
//   (all of them when none is given; a percussion line only when --channel
//   or --voice names it), the one that scores highest as the tune
//   (TuneChoice.h): the first of equals.
// - One position an onset (PositionsOf): at each onset the highest note that
//   begins there, unless a higher note of the line begun before still sounds;
//   the others are counted as dropped. A note's length and the rests take no
//   position unless `rests`: the melody plays every position for 400 ms, so
//   only the order of the pitches stays. With `rests` a rest is a silent
//   position, note SilentNote.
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
    TuneReading reading; // --as-written, --rests
};

// The note a silent position takes: any number above the program's 60 notes
// is played as a rest of its length.
inline constexpr int SilentNote = NoteCount + 1;

// A line the tune could be taken from, as the report lists it.
struct LineCandidate {
    SourceLine line; // without its notes
    int notes = 0;
    int low = 0; // MIDI keys of its positions
    int high = 0;
    double chordShare = 0;
    double score = 0;
    std::vector<ScorePart> parts;
    bool named = false; // by --track, --channel, --part, --voice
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
    // Every line that is no percussion, in the file's order, and which of them
    // is taken (an index).
    std::vector<LineCandidate> candidates;
    std::size_t taken = 0;
    bool byChoice = false; // the options named lines: the taken one is the best of them
    TMelod melody{};
};

// Throws ImportRefused with the reason when the tune cannot be taken.
ImportedMelody TakeMelody(const SourceTune& tune, const ImportSettings& settings);

// "track 2, channel 1", "part P1, voice 1", "voice 1" in the program's language.
std::string LineLabel(const SourceTune& tune, const SourceLine& line);
