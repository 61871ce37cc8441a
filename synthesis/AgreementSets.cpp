// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesis/AgreementSets.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace {

// The offset that places source melody m on the new melody at `position`.
std::int64_t Offset(const MelodyState& state, int m, std::int32_t position) {
    return std::int64_t{state.MelodNew[position]} - state.InputMelod[m][position];
}

MelodySet Bit(int m) {
    return static_cast<MelodySet>(1u << (m - 1));
}

// The number of melodies in a set, from a table of all 2048 sets.
constexpr auto SetSizes = [] {
    std::array<std::uint8_t, 1 << InputMelodyCount> sizes{};
    for (unsigned set = 1; set < sizes.size(); ++set)
        sizes[set] = static_cast<std::uint8_t>(sizes[set >> 1] + (set & 1));
    return sizes;
}();

int SetSize(MelodySet set) {
    return SetSizes[set];
}

} // namespace

void AgreementSets::Begin(const MelodyState& state) {
    tables_.built = 0;
    tables_.votesStep = 0;
    tables_.firstEntry.fill(MelodyLength + 1);
    for (int entry = MelodyLength; entry >= 1; --entry)
        if (IsPosition(state.Posled[entry]))
            tables_.firstEntry[state.Posled[entry]] = entry;
}

void AgreementSets::Prepare(const MelodyState& state, int lastEntry) {
    // An anchor built anew has new offsets, so the votes kept are stale.
    if (tables_.built < lastEntry)
        tables_.votesStep = 0;
    while (tables_.built < lastEntry)
        Build(state, ++tables_.built);
}

void AgreementSets::Changed(std::int32_t position, int step) {
    const int first = tables_.firstEntry[position];
    if (first < step)
        tables_.built = std::min(tables_.built, first - 1);
}

void AgreementSets::NextStamp() {
    if (++tables_.stamp == 0) {
        tables_.seen.fill(0);
        tables_.stamp = 1;
    }
}

int AgreementSets::KeepLargest(const MelodySet* sets, int count, MelodySet* out) {
    // Larger sets first, so a set is kept exactly when no kept set contains it;
    // two different sets of one size never contain each other.
    std::array<int, InputMelodyCount + 2> start{};
    for (int i = 0; i < count; ++i)
        ++start[InputMelodyCount - SetSize(sets[i]) + 1];
    for (int k = 1; k < InputMelodyCount + 2; ++k)
        start[k] += start[k - 1];
    for (int i = 0; i < count; ++i)
        tables_.bySize[start[InputMelodyCount - SetSize(sets[i])]++] = sets[i];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const MelodySet set = tables_.bySize[i];
        bool contained = false;
        for (int k = 0; k < kept && !contained; ++k)
            contained = (set & ~out[k]) == 0;
        if (!contained)
            out[kept++] = set;
    }
    assert(kept <= AgreementTables::MaxSetsPerAnchor);
    return kept;
}

void AgreementSets::Build(const MelodyState& state, int entry) {
    AgreementAnchor& anchor = tables_.anchors[entry];
    const AgreementAnchor* previous = entry > 1 ? &tables_.anchors[entry - 1] : nullptr;
    anchor.pairFirst = previous ? previous->pairFirst + previous->pairCount : 0;
    anchor.tripleFirst = previous ? previous->tripleFirst + previous->tripleCount : 0;
    anchor.pairCount = 0;
    anchor.tripleCount = 0;

    const std::int32_t c1 = state.Posled[entry];
    anchor.used = IsPosition(c1);
    if (!anchor.used)
        return;
    for (int m = 1; m <= InputMelodyCount; ++m)
        anchor.offset[m] = Offset(state, m, c1);

    // The distinct sets agreeing with the anchor and one earlier entry, and
    // whether two different entries give the same set.
    NextStamp();
    int distinct = 0;
    for (int e = 1; e < entry; ++e) {
        const std::int32_t position = state.Posled[e];
        if (!IsPosition(position))
            continue;
        MelodySet set = 0;
        for (int m = 1; m <= InputMelodyCount; ++m)
            if (Offset(state, m, position) == anchor.offset[m])
                set |= Bit(m);
        if (set == 0)
            continue;
        if (tables_.seen[set] == tables_.stamp) {
            tables_.entrySetTwice[tables_.seenIndex[set]] = true;
        } else {
            tables_.seen[set] = tables_.stamp;
            tables_.seenIndex[set] = static_cast<std::uint8_t>(distinct);
            tables_.entrySets[distinct] = set;
            tables_.entrySetTwice[distinct] = false;
            ++distinct;
        }
    }
    anchor.pairCount =
        KeepLargest(tables_.entrySets.data(), distinct, &tables_.pairPool[anchor.pairFirst]);

    // A triple is the anchor with two different earlier entries: its set is
    // the meet of their two sets, or one set itself when two entries share it.
    NextStamp();
    int meets = 0;
    auto addMeet = [&](MelodySet set) {
        if (set != 0 && tables_.seen[set] != tables_.stamp) {
            tables_.seen[set] = tables_.stamp;
            tables_.meets[meets++] = set;
        }
    };
    for (int i = 0; i < distinct; ++i) {
        if (tables_.entrySetTwice[i])
            addMeet(tables_.entrySets[i]);
        for (int j = 0; j < i; ++j)
            addMeet(tables_.entrySets[i] & tables_.entrySets[j]);
    }
    anchor.tripleCount =
        KeepLargest(tables_.meets.data(), meets, &tables_.triplePool[anchor.tripleFirst]);
}

void AgreementSets::WorkOutVotes(const MelodyState& state, int step) {
    // The votes depend on the target and the anchors' offsets alone, so a
    // choice that falls back to a shorter context reads those of the choice
    // before it.
    if (tables_.votesStep == step)
        return;
    const std::int32_t target = state.Posled[step];
    std::array<std::int64_t, InputMelodyCount> note;
    for (int m = 1; m <= InputMelodyCount; ++m)
        note[m - 1] = state.InputMelod[m][target];
    for (int entry = 1; entry < step; ++entry) {
        const AgreementAnchor& anchor = tables_.anchors[entry];
        if (!anchor.used)
            continue;
        auto& votes = tables_.votes[entry];
        for (int i = 0; i < InputMelodyCount; ++i) {
            const std::int64_t v = note[i] + anchor.offset[i + 1];
            votes[i] = static_cast<std::uint64_t>(v - 1) < VoteValueCount
                           ? static_cast<std::uint8_t>(v)
                           : 0;
        }
    }
    tables_.votesStep = step;
}

void AgreementSets::Score(const MelodyState& state, int order, int step,
                          std::array<std::int32_t, VoteValueCount + 1>& statMax) {
    WorkOutVotes(state, step);
    // Counts per note value; slot 0 collects the votes outside 1..100, which
    // count nowhere.
    std::array<std::int32_t, VoteValueCount + 1> count{};
    for (int entry = 1; entry < step; ++entry) {
        const AgreementAnchor& anchor = tables_.anchors[entry];
        const int sets = order == 1 ? 1 : order == 2 ? anchor.pairCount : anchor.tripleCount;
        if (!anchor.used || sets == 0)
            continue;
        const auto& votes = tables_.votes[entry];
        // A count only grows while a set is counted, so the best of its
        // counts on the way is its final count.
        auto merge = [&](MelodySet set) {
            for (MelodySet rest = set; rest != 0; rest &= rest - 1) {
                const int v = votes[std::countr_zero(rest)];
                ++count[v];
                statMax[v] = std::max(statMax[v], count[v]);
            }
            for (MelodySet rest = set; rest != 0; rest &= rest - 1)
                count[votes[std::countr_zero(rest)]] = 0;
        };
        if (order == 1) {
            merge(AllMelodies);
        } else {
            const MelodySet* first = order == 2 ? &tables_.pairPool[anchor.pairFirst]
                                                : &tables_.triplePool[anchor.tripleFirst];
            for (int i = 0; i < sets; ++i)
                merge(first[i]);
        }
    }
    // Slot 0 is no note value.
    statMax[0] = 0;
}
