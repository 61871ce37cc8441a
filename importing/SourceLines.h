// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/ReportedError.h"

// A tune read from a file musicians use (a standard MIDI file, MusicXML, ABC)
// as the lines it holds: a MIDI track's channel, a MusicXML part's voice, an
// ABC voice. A line is its notes in the order they start, each with its MIDI
// key; time is counted in quarter notes from the line's start.

// A file that cannot be read, or a tune that cannot become a source melody:
// the text is the one-line report, in the program's language.
class ImportRefused : public ReportedError {
  public:
    explicit ImportRefused(const std::string& report) : ReportedError(ExitFileError, report) {}
};

struct SourceNote {
    double onset = 0; // in quarters
    int key = 60;     // MIDI key: 69 is the A of 440 Hz, note n is key n + 56
    double length = 0;
};

struct SourceLine {
    // Which line it is; each reader fills in its own.
    int track = 0;                 // MIDI: the track, from 1
    int channel = 0;               // MIDI: the channel, 1..16
    std::string part;              // MusicXML: the part's id
    std::string voice;             // MusicXML and ABC: the voice
    bool percussion = false;       // MIDI channel 10, a MusicXML part of unpitched notes, an ABC
                                   // voice on channel 10
    std::vector<SourceNote> notes; // sorted by onset; notes of a chord share it
    int rests = 0;                 // the rests written, or the silences between notes
    int leftOut = 0;               // grace notes, which take no time of their own
};

struct SourceTune {
    std::string format; // "MIDI", "MusicXML", "ABC"
    int number = 0;     // ABC: the tune's X: number
    std::vector<SourceLine> lines;
};

// A bar as a score writes it, for playing out repeats: its notes with onsets
// from the bar's start, its length, and its repeat marks.
struct SourceBar {
    std::vector<SourceNote> notes;
    int rests = 0;
    int leftOut = 0;
    double length = 0;
    bool repeatStart = false; // |: or a forward repeat
    int repeatEnd = 0;        // :| : the times the section is played (2 for a plain repeat)
    std::vector<int> endings; // the passes this bar is played in (empty: all)
};

// The bars in the order they are played: a section that ends in a repeat
// is played again from its start (the last |:, else the end of the section
// before, else the tune's start), and a bar of an ending only in its passes.
SourceLine PlayOutBars(const std::vector<SourceBar>& bars);
