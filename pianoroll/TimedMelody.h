// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "melody_data/ComposerSettings.h"
#include "melody_data/MuzTypeUnit.h"

// A melody as the user sees it drawn or finds it in an export: its title and
// the notes that sound, timed exactly as the players request them. A melody
// position holds a note for 400 ms; a BESM-4 slot for its stored duration in
// units of 400 ms. A note above 60 is a rest that keeps its time, and 0 or
// less takes no time at all (see SoundOfNote): neither is among the notes.
struct TimedNote {
    int position = 0;      // 1..64: the melody's position, or the BESM-4 slot
    std::int32_t note = 0; // 1..60
    std::uint32_t frequencyHz = 0;
    std::uint64_t startMs = 0;    // from the melody's first request
    std::uint32_t durationMs = 0; // more than 0
    bool operator==(const TimedNote&) const = default;
};

struct TimedMelody {
    std::string title; // "Исходная мелодия 3"
    std::string
        settings; // only a new melody's: "последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1"
    std::vector<TimedNote> notes; // in playing order
    std::uint64_t lengthMs = 0;   // the whole melody, rests at its end included

    // The line above the picture: the title, and the settings after a colon.
    std::string TitleLine() const;
};

// The composer's settings as a melody's line names them (TimedMelody's
// settings): "последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1", the
// order, MinStat and the ranks of steps 2 to 8, each a number or, for a
// sweep's run, its values ("1..3"). The one writer of that line.
std::string SettingsLine(const ComposeTexts& settings);

// Each reads the state that its target's preparation left: the source melody
// NomerMelInput, the list melody NomerMelOutput read back last, the melody
// composed last with the order, MinStat and ranks it was composed with, and
// BESM-4 melody number (1..4).
TimedMelody TimedSourceMelody(const MelodyState& state);
TimedMelody TimedListMelody(const MelodyState& state);
TimedMelody TimedNewMelody(const MelodyState& state);
TimedMelody TimedBESM4Melody(const MelodyState& state, int number);
// Melody `number` of the list, read into `melody` elsewhere than the state's
// own read-back (the gallery of composed melodies).
TimedMelody TimedListMelody(const MelodyState& state, std::int32_t number, const TMelod& melody);
// A melody of 64 positions under a title and settings of its own.
TimedMelody TimedMelodyTitled(const MelodyState& state, std::string title, std::string settings,
                              const TMelod& melody);
// The four BESM-4 melodies in the order the sequence plays them.
std::vector<TimedMelody> TimedBESM4Sequence(const MelodyState& state);
// The title of the four played together, as one export holds them.
std::string BESM4SequenceTitle();

// The name of a playable note with its octave, sharps for the black keys:
// note 1 is "A3" (220 Hz), 2 "A#3", 4 "C4", 13 "A4", 60 "G#8".
std::string NoteName(std::int32_t note);
