// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "tests/support/MelodyText.h"

// The three melody files that the workbench and window tests start from.

// The two melodies of the list file.
inline const TMelod ListMelody1 = MelodyOf([](int) { return 5; });
inline const TMelod ListMelody2 = MelodyOf([](int p) { return 13 + p % 12; });

// Composition order 1 is 1..64, order 2 is 1 followed by 64..2.
std::array<std::int32_t, MelodyLength + 1> Order(int number);

// The line of the order file that holds order `number`.
std::string OrderLine(int number);

// Writes the three files into the working folder: source melody m with
// note sourceNote(m, p) at position p, the two orders, and a list of
// ListMelody1 and ListMelody2.
void WriteMelodyFiles(const std::function<int(int melody, int position)>& sourceNote);
