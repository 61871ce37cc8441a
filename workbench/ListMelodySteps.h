// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneOutput.h"

// The section of composed melodies: read one back from the list and play the
// melody read last.

// NomerMelOutput = number, where 0 becomes 1 after its message; then
// ReadOutputMelod, which keeps the last melody of a shorter list with a
// message of its own and leaves NomerMelOutput at the number of the melody
// read. A negative number is taken as it is. File errors propagate.
void ReadListMelody(MelodyState& state, std::int32_t number, const ShowMessageFn& showMessage);

// The tone reset, then OutputMelod: 64 notes of 400 ms.
void PlayListMelody(MelodyState& state, ToneOutput& output);
// The tone reset, then a melody of the list read elsewhere than into
// OutputMelod (the gallery of composed melodies), which stays as it is.
void PlayListMelody(MelodyState& state, const TMelod& melody, ToneOutput& output);
