// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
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

// The bounds of every number a reader takes from a file, and of every key and
// count it makes of them: far beyond any tune, and far from where the
// arithmetic on them could overflow. What lies beyond is refused.
inline constexpr long long MaxTuneNumber = 1000000;

// Refuses value, a number of the file or made of them, that lies beyond
// ±bound (or is not finite).
[[noreturn]] void RefuseTuneNumber(const std::string& value, long long bound = MaxTuneNumber);
// value when it lies within ±MaxTuneNumber; refused otherwise.
long long CheckedTuneNumber(long long value);
double CheckedTuneNumber(double value);
// value when it is finite (a length or a time, however large); refused otherwise.
double FiniteTuneNumber(double value);

// The most a tune may make of a file, as its readers count it: notes (as
// read, and as repeats play them out; some 24 bytes each), bars (each
// voice's, together, while they are held: a MusicXML part's, an ABC tune's),
// lines. A score of 2,000 voices and millions of notes is read; a file that
// would make far more of itself than it holds (empty measures that every
// voice repeats, a voice a line, three bytes of MIDI a note) is refused
// rather than let fill the memory.
inline constexpr std::size_t MaxTuneNotes = 8000000;
inline constexpr std::size_t MaxTuneBars = 1000000;
inline constexpr std::size_t MaxTuneLines = 10000;

class TuneBudget {
  public:
    // Counts what is made, and refuses (ImportRefused, naming the bound) once
    // it goes beyond its bound.
    void Notes(std::size_t count = 1);
    void Bars(std::size_t count = 1);
    void Lines(std::size_t count = 1);

  private:
    std::size_t notes_ = 0;
    std::size_t bars_ = 0;
    std::size_t lines_ = 0;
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

// A bar as a score writes it, for playing out repeats: where its notes stand
// among its line's (SourceBars), its length, and its repeat marks.
struct SourceBar {
    std::size_t firstNote = 0; // in SourceBars::notes
    std::size_t noteCount = 0;
    int rests = 0;
    int leftOut = 0;
    double length = 0;
    bool repeatStart = false; // |: or a forward repeat
    int repeatEnd = 0;        // :| : the times the section is played (2 for a plain repeat)
    std::vector<int> endings; // the passes this bar is played in (empty: all)
};

// A line's bars as written, and their notes bar after bar in one array, each
// with its onset from its bar's start: a score of a million notes takes no
// more than their own size.
struct SourceBars {
    std::vector<SourceNote> notes;
    std::vector<SourceBar> bars;
};

// The bars in the order they are played: a section that ends in a repeat
// is played again from its start (the last |:, else the end of the section
// before, else the tune's start), and a bar of an ending only in its passes.
// A line without repeats or endings is played as written, in the notes' own
// place; the notes that repeats play again count against the budget.
SourceLine PlayOutBars(SourceBars written, TuneBudget& budget);
