// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/MelodyTargets.h"

#include "sound/Players.h"
#include "workbench/ListMelodySteps.h"
#include "workbench/NewMelodySteps.h"
#include "workbench/SourceMelodySteps.h"

// Maps a target to its play step, its timed pictures and its export labels, so that callers need
// no switch of their own. Playing changes the state through the section's step, while the pictures
// and labels are built from a const state. TargetLabels takes its title from the same picture that
// TimedTarget returns.
void PlayTarget(MelodyState& state, MelodyTarget target, ToneOutput& output) {
    switch (target) {
    case MelodyTarget::Source:
        PlaySourceMelody(state, output);
        return;
    case MelodyTarget::List:
        PlayListMelody(state, output);
        return;
    case MelodyTarget::New:
        PlayNewMelody(state, output);
        return;
    case MelodyTarget::BESM4:
        PlayBESM4Sequence(state, output);
        return;
    }
}

std::vector<TimedMelody> TimedTarget(const MelodyState& state, MelodyTarget target) {
    switch (target) {
    case MelodyTarget::Source:
        return {TimedSourceMelody(state)};
    case MelodyTarget::List:
        return {TimedListMelody(state)};
    case MelodyTarget::New:
        return {TimedNewMelody(state)};
    case MelodyTarget::BESM4:
        // Leaves the switch for the return below, which gives the function a result on every path.
        break;
    }
    return TimedBESM4Sequence(state);
}

ExportLabels TargetLabels(const MelodyState& state, MelodyTarget target,
                          const std::string& software) {
    ExportLabels labels;
    if (target == MelodyTarget::BESM4) {
        labels.title = BESM4SequenceTitle();
    } else {
        // Each target other than BESM4 yields a vector of exactly one melody, so front() is valid
        // here. The sequence has several pictures and gets a title of its own, with the comment
        // left unset.
        const TimedMelody timed = TimedTarget(state, target).front();
        labels.title = timed.title;
        labels.comment = timed.settings;
    }
    labels.software = software;
    return labels;
}
