#pragma once

#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "pianoroll/TimedMelody.h"
#include "sound/ExportLabels.h"
#include "sound/ToneOutput.h"

// The targets of "tones", "play" and "show": what they name, how their words
// are checked, and what each needs before it plays or is drawn.

enum class TargetKind { Source, List, New, BESM4 };

struct Target {
    TargetKind kind = TargetKind::BESM4;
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

// What the play buttons of the windows do.
void PlayTarget(MelodyState& state, const Target& target, ToneOutput& output);

// The prepared target as its pictures show it: one melody, or the four of
// the BESM-4 sequence.
std::vector<TimedMelody> ShowTarget(const MelodyState& state, const Target& target);

// What an export of the prepared target says about itself: the title of its
// picture, a new melody's settings, and this program with its version.
ExportLabels LabelsOf(const MelodyState& state, const Target& target);

// "new --append": appends the new melody, once the command's output or
// exports are complete.
void AppendIfAsked(MelodyState& state, const Target& target);
