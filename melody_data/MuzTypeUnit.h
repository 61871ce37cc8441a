// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "melody_data/MelodySizes.h"
#include "melody_data/TextFile.h"

// The melody state that every window and routine of the program shares.
// Whoever runs the program owns one instance for the whole run (the desktop
// program's start, each varnel command) and passes it by reference; tests
// make fresh ones. Every array is indexed from 1, as the melodies' positions
// are numbered: element 0 exists only so that the indexes read as in the music.
//
// The names are transliterated Russian, as the program has always had them:
//   Muz         music (MuzTypeUnit: the unit of the music's types and state)
//   Melod       melody
//   Nomer       number: NomerPosled is the number of an order
//   Posled      sequence: a composition order, the order in which the 64
//               positions of a new melody are decided
//   Nota        note; NotaFreq, a note's frequency
//   Dlit        duration (dlitelnost)
//   Sintez      synthesis: composing new melodies
//   Primeni     apply: the button that reads the order named in its box
//   Formirovat  compose, literally "form": the button that composes
//   Input       the 11 source melodies of Muz72IN.TXT
//   Output      the list of composed melodies, Muz72Out.TXT, read back
//   New         the melody composed last, not yet in the list unless appended
// In the windows a control's name ends in E for an edit box (NomerPosledE)
// and in L for a label (NomerMelOutputL).

// One melody: note numbers at positions 1..64.
using TMelod = std::array<std::int32_t, MelodyLength + 1>;

// The composer's agreement tables (synthesis/AgreementTables.h), which only
// the composer reads, kept as bytes of their size: a fresh state holds
// zeros, a copy of the state copies them, and the many users of the state
// need not read their definition. The composer checks the size.
struct AgreementStorage {
    static constexpr std::size_t Bytes = 271128;
    alignas(8) std::array<std::byte, Bytes> bytes{};
};

// The composer's own tables and working values. The winning score belongs to
// the run, not to one composition: it carries over from choice to choice and
// from one composition to the next. Stat and StatMax are cleared at every
// choice; Agreement is rebuilt at every composition and kept here only so
// that composing allocates nothing.
struct ComposerState {
    // Votes per note value 1..100 within the context counted last: 0..11.
    std::array<std::int32_t, VoteValueCount + 1> Stat{};
    // A note value's score at the step being decided, its best count in any
    // one context: 0..11. Rank selection clears the values it passes over.
    std::array<std::int32_t, VoteValueCount + 1> StatMax{};
    std::int32_t StepCounter1 = 0; // the step of ChooseNote1 and ChooseNote2: 2..64
    std::int32_t StepCounter2 = 0; // the step of ChooseNote3: 5..64
    std::int32_t ChosenValue = 0;  // the note value chosen last: 1..100
    std::int32_t WinningScore = 0; // the score of the value chosen last: 0..11
    AgreementStorage Agreement;    // which source melodies agree with which contexts
};

// A field's comment gives its unit and the values it holds once the program
// runs; every field is 0 in a fresh state unless it says otherwise.
//
// Everything but the three file handles is plain data of fixed size, kept in
// MelodyValues so that it can be copied as a whole: a copy (CopyWithoutFiles)
// composes on a thread of its own with its own composer tables and can touch
// no file.
struct MelodyValues {
    // Source melodies 1..11, note numbers as read from Muz72IN.TXT at start-up
    // (any 32-bit integer; 1..60 play), never changed afterwards.
    std::array<TMelod, InputMelodyCount + 1> InputMelod{};
    // The melody composed last: its lowest note is 1 after a composition, and
    // its notes can pass 60, the last playable one.
    TMelod MelodNew{};
    // The melody of the list read back last, integers as read.
    TMelod OutputMelod{};
    // Step 1..64 -> the position decided at that step, as read from
    // Posledovatel.TXT; an entry outside 1..64 names no position and decides
    // nothing.
    std::array<std::int32_t, MelodyLength + 1> Posled{};
    // Step 1..64 -> the rank taken at that step, 1 = the best-scored value. The
    // front ends set steps 2..8 from the user (any integer; 0 or less takes
    // value 1) and every other step to 1; step 1 is never read.
    std::array<std::int32_t, MelodyLength + 1> NomerMax{};
    // The least score that lets a context of two or three positions decide a
    // note: 1 or more (the front ends correct a smaller number to 1), no upper
    // limit; 12 or more makes every note fall back to single positions.
    std::int32_t MinStat = 0;
    // The source melody to play: 1..11 (the front ends clamp it into range).
    std::int32_t NomerMelInput = 0;
    // The melody of the list to read back, counted from 1 (the front ends turn
    // 0 into 1); after a read, lowered to the number of melodies the list
    // holds when it holds fewer. Below 0, the last melody is read and the
    // number kept.
    std::int32_t NomerMelOutput = 0;
    // The composition order to read: 1 or 2 after a read (ReadPosled turns
    // every number other than 1 into 2).
    std::int32_t NomerPosled = 0;
    // The BESM-4 melody playing: 1..4 while the sequence plays, 4 after it.
    std::int32_t NomerBESM4 = 0;
    // The frequency of the tone requested last, in hertz: a NotaFreq entry.
    std::int32_t ToneFreq = 0;
    // The duration of each tone requested, in milliseconds: 400 for a 64-note
    // melody; 400, 800 or 1600 (BESM4Dlit units) while a BESM-4 melody plays.
    std::int32_t ToneDur = 0;
    // Note number 1..60 -> its frequency in hertz, 220..6624; built at
    // start-up, never changed afterwards.
    NoteFrequencies NotaFreq{};
    // BESM-4 melody 1..4, slot 1..64 -> note number: 2..17 after start-up has
    // lowered the stored values (8..23) by 6; 0 for an empty slot.
    std::array<std::array<std::int32_t, MelodyLength + 1>, BESM4MelodyCount + 1> BESM4Nota;
    // BESM-4 melody 1..4, slot 1..64 -> duration in units of 400 ms: 1, 2 or 4;
    // 0 for an empty slot. Never changed.
    std::array<std::array<std::int32_t, MelodyLength + 1>, BESM4MelodyCount + 1> BESM4Dlit;
    ComposerState Composer;

    // A fresh state holds zeros everywhere except the built-in BESM-4 tables,
    // which hold their stored (raised) values until start-up lowers them.
    MelodyValues();
};

struct MelodyState : MelodyValues {
    // The three melody files, bound at start-up to the names below.
    TextFile FileIn;
    TextFile FileOut;
    TextFile FilePosled;
};

// A state with every value of `state` (the source melodies, the order read,
// the settings, the composer's tables) and three unbound file handles, which
// fail any open: for composing on another thread, where no file is to be
// read again. Made on the heap, as the composer's tables are large.
std::unique_ptr<MelodyState> CopyWithoutFiles(const MelodyState& state);

// The file names, looked up in the current directory at every open.
inline constexpr const char* InputFileName = "Muz72IN.TXT";
inline constexpr const char* OutputFileName = "Muz72Out.TXT";
inline constexpr const char* PosledFileName = "Posledovatel.TXT";

// Start-up, in its fixed order: lower the stored BESM-4 notes, BuildNotaFreq,
// bind the three names, LoadInputMelod. A failure throws EInOutError; the
// caller turns it into the runtime error report.
void StartUp(MelodyState& state);

void BuildNotaFreq(MelodyState& state);
void LoadInputMelod(MelodyState& state);
