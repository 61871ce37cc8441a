#pragma once

#include <array>
#include <cstdint>

#include "TextFile.h"

// The melody state that every window and routine of the program shares.
// One instance lives for the whole run and is passed by reference; tests make
// fresh ones. Every array is indexed from 1, as the melodies' positions are
// numbered: element 0 exists only so that the indexes read as in the music.

constexpr int MelodyLength = 64;
constexpr int InputMelodyCount = 11;
constexpr int NoteCount = 60;
constexpr int BESM4MelodyCount = 4;
constexpr int VoteValueCount = 100;

// One melody: note numbers at positions 1..64.
using TMelod = std::array<std::int32_t, MelodyLength + 1>;

// The composer's own tables and working values. They belong to the run, not
// to one composition: the winning score carries over from choice to choice
// and from one composition to the next.
struct ComposerState {
    std::array<std::int32_t, VoteValueCount + 1> Stat{};    // counts within one context
    std::array<std::int32_t, VoteValueCount + 1> StatMax{}; // best count per value, one step
    std::int32_t StepCounter1 = 0; // the step of ChooseNote1 and ChooseNote2
    std::int32_t StepCounter2 = 0; // the step of ChooseNote3
    std::int32_t ChosenValue = 0;
    std::int32_t WinningScore = 0;
};

struct MelodyState {
    std::array<TMelod, InputMelodyCount + 1> InputMelod{}; // source melodies 1..11
    TMelod MelodNew{};                                     // the melody composed last
    TMelod OutputMelod{};                                  // the melody read back last
    std::array<std::int32_t, MelodyLength + 1> Posled{};   // step -> position decided
    std::array<std::int32_t, MelodyLength + 1> NomerMax{}; // step -> rank taken
    std::int32_t MinStat = 0;
    std::int32_t NomerMelInput = 0;
    std::int32_t NomerMelOutput = 0;
    std::int32_t NomerPosled = 0;
    std::int32_t NomerBESM4 = 0;
    std::int32_t ToneFreq = 0;
    std::int32_t ToneDur = 0;
    std::array<std::uint16_t, NoteCount + 1> NotaFreq{}; // note number -> Hz
    std::array<std::array<std::int32_t, MelodyLength + 1>, BESM4MelodyCount + 1> BESM4Nota;
    std::array<std::array<std::int32_t, MelodyLength + 1>, BESM4MelodyCount + 1> BESM4Dlit;
    TextFile FileIn;
    TextFile FileOut;
    TextFile FilePosled;
    ComposerState Composer;

    // A fresh state holds zeros everywhere except the built-in BESM-4 tables,
    // which hold their stored (raised) values until start-up lowers them.
    MelodyState();
};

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
