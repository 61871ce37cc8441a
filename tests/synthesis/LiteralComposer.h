// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The composer written out exactly as its method reads, step by step and
// context by context, with no shortcut. It is slow on purpose: it is the
// yardstick that the shipped composer is compared with, in the tests and in
// the benchmark. The program's fixed rules for inputs outside the tables are
// written out here too:
// - a vote outside 1..100 is not counted;
// - an order entry outside 1..64 gets no choice at its step: nothing is
//   cleared, counted or ranked, so the tables, the chosen value and the
//   winning score stay as the last choice left them; and every context that
//   contains such an entry is skipped (not even Stat is cleared for it);
// - arithmetic on notes is exact (64-bit), whatever the source notes are.
// Given an Explanation, it also writes down every choice as it makes it, so
// that an account of a composition can be checked against it.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "melody_data/MuzTypeUnit.h"

namespace literal {

// A choice: the order of its contexts, the value taken and the winning score.
struct Choice {
    int order = 0;
    std::int32_t value = 0;
    std::int32_t score = 0;
};

// A step: Posled[s], its choices in the order they ran (none when the entry
// names no position, since nothing is stored), and the note its position
// holds after the step, before the shift (none, likewise).
struct Step {
    std::int32_t position = 0;
    std::vector<Choice> choices;
    std::optional<std::int32_t> stored;
};

struct Explanation {
    std::array<Step, MelodyLength + 1> steps; // 2..64
    std::int32_t shift = 0;                   // added to every note at the end
};

inline bool IsPosition(std::int32_t p) {
    return p >= 1 && p <= MelodyLength;
}

// The rank selection of a choice: `rank` passes over StatMax, each taking
// the last of the best values and clearing the one taken before.
void SelectRank(ComposerState& c, std::int32_t rank);

void ComposeMelodNew(MelodyState& st);

// The same composition, writing down every step in `written`.
void ComposeAndWriteDown(MelodyState& st, Explanation& written);

} // namespace literal
