// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneOutput.h"

constexpr std::int32_t UniformNoteDurationMs = 400;
constexpr std::int32_t BESM4UnitMs = 400;
constexpr std::uint32_t SeparatorFrequencyHz = 10;
constexpr std::uint32_t SeparatorDurationMs = 2000;

// What a note number makes the players do. A position that was never filled
// holds 0 (and the BESM-4 tables mark empty slots so): it makes no sound and
// takes no time. The note-frequency table ends at note 60; a higher note keeps
// its place in the rhythm as a silent rest. Whatever draws a melody as it is
// heard asks here, so that the picture and the sound cannot differ.
enum class NoteSound { None, Rest, Tone };
NoteSound SoundOfNote(std::int32_t note);

// The time in ms of a BESM-4 slot of the given stored duration; the product
// wraps like the 32-bit arithmetic it stands for.
std::int32_t BESM4DurationMs(std::int32_t units);

// Sets ToneDur to 400 ms before a 64-note melody is played.
void ToneReset(MelodyState& state);

// Requests the 64 notes of melody, each for ToneDur ms.
void PlayMelod(MelodyState& state, const TMelod& melody, ToneOutput& output);

// Plays BESM-4 melody NomerBESM4, each note for its stored duration.
void PlayBESM4Melod(MelodyState& state, ToneOutput& output);

// Plays the four BESM-4 melodies, each followed by the separator request.
// Each player ends early once the output has been stopped.
void PlayBESM4Sequence(MelodyState& state, ToneOutput& output);
