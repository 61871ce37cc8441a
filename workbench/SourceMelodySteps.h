// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneOutput.h"

// The source section: choose one of the 11 source melodies and play it.

// NomerMelInput = number, brought into 1..11: a number below 1 becomes 1 and
// one above 11 becomes 11, each after its message. Returns whether the
// number was corrected, so that the front end can show the number used.
bool ChooseSourceMelody(MelodyState& state, std::int32_t number, const ShowMessageFn& showMessage);

// The tone reset, then source melody NomerMelInput: 64 notes of 400 ms.
void PlaySourceMelody(MelodyState& state, ToneOutput& output);
