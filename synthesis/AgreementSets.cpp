// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesis/AgreementSets.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>

namespace {

constexpr int FarInterval = PositionPair::FarInterval;
// The widest interval that counts: two notes of the new melody, 0..100 while
// it is composed, differ by at most this, and a vote of 1..100 is at most
// this far from the note that moves it.
constexpr int NearInterval = VoteValueCount;

[[maybe_unused]] bool IsComposedNote(std::int32_t note) {
    return note >= 0 && note <= VoteValueCount;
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

// The melodies whose interval in `pair` is `interval` (-100..100), 8 at a
// time. A byte of x is 0 exactly where the interval is; adding 0x7F to its
// low 7 bits sets its top bit unless they are 0, and carries into no other
// byte, so `zero` has the top bit of exactly those bytes set.
MelodySet WithInterval(const PositionPair& pair, int interval) {
    constexpr std::uint64_t Low7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr std::uint64_t EachByte = 0x0101010101010101ull;
    // Gathers the top bit of byte k into bit k.
    constexpr std::uint64_t Gather = 0x0102040810204080ull;
    const std::uint64_t wanted = EachByte * static_cast<std::uint8_t>(interval);
    MelodySet set = 0;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bytes;
        std::memcpy(&bytes, pair.interval.data() + 8 * half, sizeof bytes);
        const std::uint64_t x = bytes ^ wanted;
        const std::uint64_t zero = ~(((x & Low7) + Low7) | x | Low7);
        set |= static_cast<MelodySet>(((zero >> 7) * Gather >> 56) << (8 * half));
    }
    return set & AllMelodies;
}

} // namespace

void AgreementSets::Begin(const MelodyState& state) {
    if (tables_.sourcesStamp == 0 || tables_.sources != state.InputMelod) {
        tables_.sources = state.InputMelod;
        NextSourcesStamp();
    }
    tables_.built = 0;
    tables_.firstEntry.fill(MelodyLength + 1);
    for (int entry = MelodyLength; entry >= 1; --entry)
        if (IsPosition(state.Posled[entry]))
            tables_.firstEntry[state.Posled[entry]] = entry;
}

void AgreementSets::Prepare(const MelodyState& state, int lastEntry) {
    while (tables_.built < lastEntry)
        Build(state, ++tables_.built);
}

void AgreementSets::Changed(std::int32_t position, int step) {
    const int first = tables_.firstEntry[position];
    if (first < step)
        tables_.built = std::min(tables_.built, first - 1);
}

void AgreementSets::NextSourcesStamp() {
    if (++tables_.sourcesStamp == 0) {
        for (PositionPair& pair : tables_.pairs)
            pair.stamp = 0;
        tables_.sourcesStamp = 1;
    }
}

void AgreementSets::Fill(const MelodyState& state, std::int32_t to, std::int32_t from,
                         PositionPair& pair) {
    std::array<std::int64_t, InputMelodyCount> interval;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        interval[m - 1] = std::int64_t{state.InputMelod[m][to]} - state.InputMelod[m][from];
        pair.interval[m - 1] = interval[m - 1] >= -NearInterval && interval[m - 1] <= NearInterval
                                   ? static_cast<std::int8_t>(interval[m - 1])
                                   : PositionPair::FarInterval;
    }
    for (int i = 0; i < InputMelodyCount; ++i) {
        MelodySet same = 0;
        for (int j = 0; j < InputMelodyCount; ++j)
            if (interval[j] == interval[i])
                same |= Bit(j + 1);
        pair.sameInterval[i] = same;
    }
    for (int i = InputMelodyCount; i < static_cast<int>(pair.interval.size()); ++i)
        pair.interval[i] = PositionPair::FarInterval;
    pair.stamp = tables_.sourcesStamp;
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
    anchor.position = c1;
    if (!anchor.used)
        return;

    // The distinct sets agreeing with the anchor and one earlier entry, and
    // whether two different entries give the same set.
    NextStamp();
    int distinct = 0;
    for (int e = 1; e < entry; ++e) {
        if (!tables_.anchors[e].used)
            continue;
        const std::int32_t position = tables_.anchors[e].position;
        const PositionPair& pair = Pair(state, c1, position);
        // Two notes of 0..100 differ by -100..100, which FarInterval is not.
        assert(IsComposedNote(state.MelodNew[c1]) && IsComposedNote(state.MelodNew[position]));
        const int agreeing = state.MelodNew[c1] - state.MelodNew[position];
        const MelodySet set = WithInterval(pair, agreeing);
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

void AgreementSets::Score(const MelodyState& state, int order, int step,
                          std::array<std::int32_t, VoteValueCount + 1>& statMax) {
    const std::int32_t target = state.Posled[step];
    // The best count of each vote in any context, at the vote minus
    // FarInterval: an interval of -128..100 moved up by a note of 0..100.
    // The votes outside 1..100 count nowhere.
    std::array<std::uint8_t, VoteValueCount + NearInterval - FarInterval + 1> best{};
    for (int entry = 1; entry < step; ++entry) {
        const AgreementAnchor& anchor = tables_.anchors[entry];
        const int sets = order == 1 ? 1 : order == 2 ? anchor.pairCount : anchor.tripleCount;
        if (!anchor.used || sets == 0)
            continue;
        const PositionPair& pair = Pair(state, target, anchor.position);
        assert(IsComposedNote(state.MelodNew[anchor.position]));
        std::uint8_t* const bestFrom =
            best.data() + (state.MelodNew[anchor.position] - FarInterval);
        // Sets widened to unsigned, which spares the loop a zero extension
        // at every melody.
        auto merge = [&](unsigned set) {
            for (unsigned rest = set; rest != 0; rest &= rest - 1) {
                const int i = std::countr_zero(rest);
                std::uint8_t& slot = bestFrom[pair.interval[i]];
                slot = std::max(slot, SetSizes[set & pair.sameInterval[i]]);
            }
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
    for (int v = 1; v <= VoteValueCount; ++v)
        statMax[v] = best[v - FarInterval];
}
