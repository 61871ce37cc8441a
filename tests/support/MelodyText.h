// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"

// Melodies and the text of the melody files, as the tests build them.

// The melody whose note at position p (1..64) is note(p).
TMelod MelodyOf(const std::function<int(int position)>& note);

// The melody first, first + 1, ..., first + 63.
TMelod MelodyFrom(int first);

// One record of the list file as an append writes it: a line break, then
// every note in a field of width 3, or after one blank when it is wider.
std::string ListRecord(const TMelod& melody);
std::string ListRecord(const std::vector<long long>& notes);

// first, first + 1, ..., first + count - 1 with the separator between them.
std::string Numbers(int first, int count, const std::string& separator = " ");
