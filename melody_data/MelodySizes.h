// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

// The fixed sizes of the melody state.
constexpr int MelodyLength = 64;     // positions of a melody, and steps of an order
constexpr int InputMelodyCount = 11; // source melodies
constexpr int NoteCount = 60;        // playable note numbers, 1..60
constexpr int BESM4MelodyCount = 4;  // built-in BESM-4 melodies
constexpr int VoteValueCount = 100;  // note values 1..100 that the composer counts votes for

// Note number 1..60 -> its frequency in hertz (MelodyState's NotaFreq).
using NoteFrequencies = std::array<std::uint16_t, NoteCount + 1>;
