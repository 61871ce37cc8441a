#pragma once

#include "MuzTypeUnit.h"
#include "ToneOutput.h"

constexpr std::int32_t UniformNoteDurationMs = 400;
constexpr std::int32_t BESM4UnitMs = 400;
constexpr std::uint32_t SeparatorFrequencyHz = 10;
constexpr std::uint32_t SeparatorDurationMs = 2000;

// Sets ToneDur to 400 ms before a 64-note melody is played.
void ToneReset(MelodyState& state);

// Requests the 64 notes of melody, each for ToneDur ms.
void PlayMelod(MelodyState& state, const TMelod& melody, ToneOutput& output);

// Plays BESM-4 melody NomerBESM4, each note for its stored duration.
void PlayBESM4Melod(MelodyState& state, ToneOutput& output);

// Plays the four BESM-4 melodies, each followed by the separator request.
// Each player ends early once the output has been stopped.
void PlayBESM4Sequence(MelodyState& state, ToneOutput& output);
