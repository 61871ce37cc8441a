// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "melody_data/MuzTypeUnit.h"

// Runs the real start-up on state in a fresh folder whose source file holds
// the given text (an empty file loads as all zeros).
void StartUpIn(MelodyState& state, const std::string& sourceText = "");
