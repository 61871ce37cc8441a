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
    // A silence kept as a place of its own (TuneReading::rests) has a key no
    // file gives (keys lie within ±MaxTuneNumber): a note takes no more
    // bytes for it.
    static constexpr int RestKey = -2147483647 - 1;
    static SourceNote Rest(double onset, double length) { return {onset, RestKey, length}; }
    bool IsRest() const { return key == RestKey; }
};

// How a tune is read: in the order it is played (repeats, endings and jumps
// played out), or as written, every bar once; its rests left out, or kept
// as notes with `rest` set.
struct TuneReading {
    bool asWritten = false;
    bool rests = false;
};

struct SourceLine {
    // Which line it is; each reader fills in its own.
    int track = 0;                 // MIDI: the track, from 1
    int channel = 0;               // MIDI: the channel, 1..16
    std::string part;              // MusicXML: the part's id
    std::string voice;             // MusicXML and ABC: the voice
    std::string name;              // MIDI: the track's name; MusicXML: the part's; ABC: the voice's
    std::string instrument;        // MIDI: the instrument's name; MusicXML: the part's instrument
    bool percussion = false;       // MIDI channel 10, a MusicXML part of unpitched notes, an ABC
                                   // voice on channel 10
    std::vector<SourceNote> notes; // sorted by onset; notes of a chord share it
    int rests = 0;                 // the rests written, or the silences between notes
    int leftOut = 0;               // grace notes, which take no time of their own
};

// A name as a file gives it, fit to be shown and written in JSON: valid
// UTF-8 (a byte of another encoding becomes "?"), no control characters,
// blanks trimmed, at most MaxNameCharacters characters.
inline constexpr std::size_t MaxNameCharacters = 64;
std::string ShownName(const std::string& text);

struct SourceTune {
    std::string format; // "MIDI", "MusicXML", "ABC"
    int number = 0;     // ABC: the tune's X: number
    std::vector<SourceLine> lines;
};

// A bar's jumps, as a score marks them: where D.S. goes back to and To Coda
// goes on to (at the bar's start), where a jump ends the tune, and the jumps
// made at the bar's end. A few bytes: every bar of every voice has them.
struct BarJumps {
    enum class Jump : unsigned char { None, DaCapo, DalSegno };
    bool segno = false;
    bool coda = false;
    bool fine = false;
    bool toCoda = false;
    Jump jump = Jump::None;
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
    BarJumps jumps;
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
// D.C. and D.S. go back once, to the start or to the segno, and play on
// without repeats, taking the last ending only; then Fine ends the tune,
// and To Coda goes on to the coda. A line without repeats, endings or
// jumps, and every line read asWritten, is played as written, in the notes'
// own place; the notes that repeats play again count against the budget.
SourceLine PlayOutBars(SourceBars written, TuneBudget& budget, bool asWritten = false);

// The times a section is played whose repeat end, played `times` times
// (2 unless given), stands in an ending of `passes`: a repeat that ends the
// ending of "1, 2" is played until the third pass.
int RepeatTimes(int times, bool given, const std::vector<int>& passes);

// Words of a score that mark a jump ("D.C. al Fine", "To Coda", "Fine",
// "segno" ...), case and dots aside, set on bar; false when they mark none.
bool ReadJumpWords(const std::string& words, BarJumps& bar);
