// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "importing/SourceLines.h"

// Which line of a tune is its tune, as a musician tells it from what each
// line shows, and which of its notes are the tune's positions.

// The positions of a line, one an onset: the highest note that begins there,
// unless a higher note of the line begun before still sounds (then the note
// is an inner voice under a held note of the tune, and no position). With
// rests, a rest is silent (SourceNote::RestKey, which no note has: MIDI key 0
// is a note), one position for each step of the line's
// commonest distance between onsets it lasts, at least one.
struct LinePositions {
    std::vector<int> keys; // MIDI keys, SourceNote::RestKey for a silence
    int notes = 0;         // the line's notes, rests aside
    int dropped = 0;       // notes that are no position: lower notes of chords, inner voices
    int chordOnsets = 0;   // onsets where two notes or more begin
    int allOnsets = 0;     // onsets of notes, before the inner voices are left out
    double span = 0;       // quarters from the first onset to the last note's end
};
LinePositions PositionsOf(const SourceLine& line, bool rests);

// What a line shows, as the choice weighs it.
struct LineFigures {
    int notes = 0;
    int positions = 0; // sounding ones
    int low = 0;       // MIDI keys of the positions
    int high = 0;
    double meanKey = 0;
    double chordShare = 0; // of the onsets, 0..1
    double density = 0;    // positions a quarter
    int named = 0;         // +1 the name says tune, -1 accompaniment, 0 neither
};
LineFigures FiguresOf(const SourceLine& line, const LinePositions& positions);

// +1 when a name or instrument says tune (melody, lead, vocal, voice, soprano,
// flute, violin I, right hand ..., in English and Russian), -1 when it says
// accompaniment (chords, bass, left hand ...), 0 otherwise.
int NameSays(const std::string& name);

// One factor of a line's score: its name, and what it adds.
struct ScorePart {
    std::string factor;
    double points = 0;
};
struct LineScore {
    double total = 0;
    std::vector<ScorePart> parts;
};
// The line's score among the lines it is chosen from: densest and most the
// highest density and count of positions among them.
LineScore ScoreOf(const LineFigures& figures, double densest, int most);
