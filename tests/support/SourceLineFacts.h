// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "importing/SourceLines.h"

// What the importers' tests compare of a line read: its notes' keys and
// their onsets, in order.

inline std::vector<int> KeysOf(const SourceLine& line) {
    std::vector<int> keys;
    for (const SourceNote& note : line.notes)
        keys.push_back(note.key);
    return keys;
}

inline std::vector<double> OnsetsOf(const SourceLine& line) {
    std::vector<double> onsets;
    for (const SourceNote& note : line.notes)
        onsets.push_back(note.onset);
    return onsets;
}
