// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <random>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"

// A list as appended, notes 1 to 100, with oddities (tokens and bytes as a
// hand-edited list may hold them) put in place of a note at rate oddRate,
// and half the time a line break at the end.
inline std::string HandEditedList(std::mt19937& random, int melodies, double oddRate,
                                  const std::vector<std::string>& oddities) {
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> note(1, 100), pick(0, static_cast<int>(oddities.size()) - 1);
    std::string bytes;
    for (int k = 0; k < melodies; ++k) {
        bytes += "\r\n";
        for (int p = 0; p < MelodyLength; ++p) {
            if (chance(random) < oddRate) {
                bytes += ' ' + oddities[pick(random)];
                continue;
            }
            std::string digits = std::to_string(note(random));
            bytes += std::string(digits.size() >= 3 ? 1 : 3 - digits.size(), ' ') + digits;
        }
    }
    if (chance(random) < 0.5)
        bytes += "\r\n";
    return bytes;
}
