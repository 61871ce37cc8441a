// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesis/RankSelection.h"

#include <algorithm>
#include <array>

void SelectRank(ComposerState& composer, std::int32_t rank) {
    auto& statMax = composer.StatMax;
    composer.ChosenValue = 1;
    if (rank <= 0)
        return;
    statMax[1] = 0;

    if (rank == 1) {
        // The common case: the last of the best scores wins. The best score
        // first, in a loop without branches, then the last value that has it
        // (100 when every score is 0).
        std::int32_t best = 0;
        for (int v = 1; v <= VoteValueCount; ++v)
            best = std::max(best, statMax[v]);
        int chosen = VoteValueCount;
        while (statMax[chosen] != best)
            --chosen;
        composer.ChosenValue = chosen;
        composer.WinningScore = best;
        return;
    }

    // The candidates in the order in which successive passes take them.
    std::array<std::uint8_t, VoteValueCount> candidates;
    int count = 0;
    for (int v = VoteValueCount; v >= 2; --v)
        if (statMax[v] > 0)
            candidates[count++] = static_cast<std::uint8_t>(v);
    // Best score first, keeping the higher value first among equal scores; an
    // insertion sort of at most 99 values, which needs no buffer.
    for (int i = 1; i < count; ++i) {
        const std::uint8_t value = candidates[i];
        int j = i;
        for (; j > 0 && statMax[candidates[j - 1]] < statMax[value]; --j)
            candidates[j] = candidates[j - 1];
        candidates[j] = value;
    }

    if (rank > count) {
        // Every candidate has won a pass and been cleared; the passes that
        // remain find nothing but zeros and end on the last value, 100.
        std::fill(statMax.begin() + 1, statMax.end(), 0);
        composer.ChosenValue = VoteValueCount;
        composer.WinningScore = 0;
        return;
    }
    for (int i = 0; i < rank - 1; ++i)
        statMax[candidates[i]] = 0;
    composer.ChosenValue = candidates[rank - 1];
    composer.WinningScore = statMax[composer.ChosenValue];
}
