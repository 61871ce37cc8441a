// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pianoroll/TimedMelody.h"
#include "scores/ScoreKey.h"
#include "scores/ScoreStaff.h"
#include "sound/ExportLabels.h"

// A melody as a score lays it out, for every score writer (MusicXML, ABC,
// LilyPond): bars of 4/4 at 150 quarters a minute, so that a 400 ms note is a
// quarter and the BESM-4 melodies' notes of 800 and 1600 ms are halves and
// wholes. Time is counted in sixteenths of 100 ms. The gaps between notes
// (rests, notes above 60) and the pauses after the BESM-4 melodies are rests;
// a note that crosses a bar line is tied over it, and a length that no single
// note value has is written as tied values (a rest as rests). The last bar
// is filled with rests. Each melody is in the key that fits its notes, from
// its first piece on, and the score's clef and octave signs keep every note
// near the staff (ScoreKey.h, ScoreStaff.h).
inline constexpr int ScoreTempoQuartersPerMinute = 150;
inline constexpr int SixteenthsPerQuarter = 4;
inline constexpr int SixteenthsPerBar = 16;
inline constexpr int MillisecondsPerSixteenth = 100;

// One written note or rest of a bar.
struct ScorePiece {
    int key = 0;             // the MIDI key (note n is key n + 56); 0 for a rest
    int sixteenths = 0;      // 1, 2, 3, 4, 6, 8, 12 or 16
    bool tiedToNext = false; // the same note goes on in the next piece
    std::string words;       // text over the piece: a BESM-4 melody's title
    int octavesUp = 0;       // a note under 8va (1) or 15ma (2): sounds that
                             // many octaves above where it is written
    bool signStarts = false; // the note's octave sign begins at it
    bool signEnds = false;   // and ends after it (its last tied piece)
    ScoreKey inKey;          // the key it is written in: its melody's
};

struct Score {
    ExportLabels labels; // the title, the settings and the program
    std::vector<std::vector<ScorePiece>> bars;
    ScoreKey key; // the key of the first melody; each piece names its own
    ScoreClef clef = ScoreClef::Treble;
};

// melodies as they play, one after another, each followed by pauseAfterEachMs
// of silence (the BESM-4 sequence's separator; 0 for a single melody). With
// more than one melody, each melody's title stands over its first piece.
Score LayOutScore(const std::vector<TimedMelody>& melodies, std::uint32_t pauseAfterEachMs,
                  const ExportLabels& labels);

// A written length's base value and dot: 16 a whole, 12 a dotted half, ...,
// 1 a sixteenth. base is 1, 2, 4, 8 or 16 sixteenths.
struct NoteValue {
    int base = 4;
    bool dotted = false;
};
NoteValue ValueOf(int sixteenths);
