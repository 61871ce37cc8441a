// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "sound/ExportLabels.h"
#include "workbench/MelodyTargets.h"

// The targets of "tones", "play" and "show" as varnel names them: how their
// words are checked and what each needs before it plays or is drawn. What a
// target plays and shows is the workbench's (MelodyTargets.h).

struct Target {
    MelodyTarget kind = MelodyTarget::BESM4;
    std::string number; // N of "source N", K of "list K"
    ComposeOptions compose;
};

// Checks the shape of the target's words; the numbers are converted later,
// after start-up, as the windows do.
Target ParseTarget(const Args& args, const std::string& usage);

// Start-up, then what the target needs before it plays: the clamped source
// number, the melody read back from the list, or the new composition (not
// yet appended: that comes last, see AppendIfAsked).
void PrepareTarget(MelodyState& state, const Target& target);

// "new --append": appends the new melody, once the command's output or
// exports are complete.
void AppendIfAsked(MelodyState& state, const Target& target);
