// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "pianoroll/TimedMelody.h"
#include "sound/ExportLabels.h"
#include "sound/ToneOutput.h"

// The four melodies a user can play, draw or export: one of the source
// melodies, the melody read back from the list, the melody composed last,
// and the BESM-4 sequence. Each pairs with its play step and its picture
// here, once, for the windows and varnel alike; what makes each ready (the
// choice of a source, the read, the composition) are the sections' steps.
enum class MelodyTarget { Source, List, New, BESM4 };

// The play step of the target's section, on the state its preparation left.
void PlayTarget(MelodyState& state, MelodyTarget target, ToneOutput& output);

// The target as its pictures show it: one melody, or the four of the BESM-4
// sequence in the order they play.
std::vector<TimedMelody> TimedTarget(const MelodyState& state, MelodyTarget target);

// What an export of the target says about itself: the title of its picture,
// a new melody's settings, and `software`, the program that wrote it.
ExportLabels TargetLabels(const MelodyState& state, MelodyTarget target,
                          const std::string& software);
