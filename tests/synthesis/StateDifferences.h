// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "melody_data/MuzTypeUnit.h"

// Where two states part after composing, or "": the new melody and every
// field of the composer's state, each difference on a line of its own as
// "what: a (<other> b)", the first 600 characters or so of them.
inline std::string ComposedStateDifferences(const MelodyState& a, const MelodyState& b,
                                            const std::string& other) {
    std::string out;
    auto note = [&](const std::string& what, long long x, long long y) {
        if (x != y && out.size() < 600)
            out += what + ": " + std::to_string(x) + " (" + other + " " + std::to_string(y) + ")\n";
    };
    for (int p = 1; p <= MelodyLength; ++p)
        note("MelodNew[" + std::to_string(p) + "]", a.MelodNew[p], b.MelodNew[p]);
    const ComposerState& f = a.Composer;
    const ComposerState& s = b.Composer;
    for (int v = 1; v <= VoteValueCount; ++v) {
        note("Stat[" + std::to_string(v) + "]", f.Stat[v], s.Stat[v]);
        note("StatMax[" + std::to_string(v) + "]", f.StatMax[v], s.StatMax[v]);
    }
    note("StepCounter1", f.StepCounter1, s.StepCounter1);
    note("StepCounter2", f.StepCounter2, s.StepCounter2);
    note("ChosenValue", f.ChosenValue, s.ChosenValue);
    note("WinningScore", f.WinningScore, s.WinningScore);
    return out;
}
