// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reproducible random composer inputs for the tests that hold the composer,
// its account of a composition and varnel explain against the literal
// composer. The generator is written out so that every platform and library
// gives the same cases for the same seed.

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include "melody_data/MuzTypeUnit.h"

class CaseRandom {
  public:
    explicit CaseRandom(std::uint64_t seed) : state_(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A number in lo..hi.
    std::int32_t In(std::int32_t lo, std::int32_t hi) {
        const std::uint64_t span = std::uint64_t(std::int64_t{hi} - lo) + 1;
        return static_cast<std::int32_t>(lo + std::int64_t(Next() % span));
    }
    bool OneIn(int n) { return Next() % n == 0; }

  private:
    std::uint64_t state_;
};

enum class SourceKind {
    Tunes,         // small steps around a shared range, some melodies related
    WideIntervals, // leaps that carry votes outside 1..100
    Extremes,      // a few notes at the ends of the 32-bit range
    NearCopies,    // every melody a slight variant of one tune: large agreement sets
};

enum class OrderKind {
    PermutationFromOne,
    Permutation,    // a permutation that need not begin with 1
    Repeats,        // positions drawn with repetition
    OutsideEntries, // a permutation with some entries outside 1..64
    Anything,       // repeats and outside entries together
    FewPositions,   // a short run of positions, the rest outside: cheap to compare
    // A short run of positions with one to three entries among steps 2..7
    // outside 1..64; MakeRanks then gives the step after each such entry a
    // rank of 0 or less, whose fallback test compares the score left over.
    OutsideThenRankZero,
};

inline void MakeTune(CaseRandom& rnd, TMelod& melody, int lo, int hi, int maxStep) {
    melody[1] = rnd.In(lo, hi);
    for (int p = 2; p <= MelodyLength; ++p) {
        int next = melody[p - 1] + rnd.In(-maxStep, maxStep);
        if (next < lo || next > hi)
            next = melody[p - 1] - (next - melody[p - 1]);
        melody[p] = next;
    }
}

inline void MakeSources(CaseRandom& rnd, MelodyState& st, SourceKind kind) {
    switch (kind) {
    case SourceKind::Tunes:
        for (int m = 1; m <= InputMelodyCount; ++m) {
            if (m > 1 && rnd.OneIn(3)) {
                // A variant of an earlier melody: a few notes changed, maybe transposed.
                const int from = rnd.In(1, m - 1);
                const int shift = rnd.In(-3, 3);
                for (int p = 1; p <= MelodyLength; ++p)
                    st.InputMelod[m][p] =
                        st.InputMelod[from][p] + shift + (rnd.OneIn(6) ? rnd.In(-2, 2) : 0);
            } else {
                MakeTune(rnd, st.InputMelod[m], 1, 24, rnd.In(1, 4));
            }
        }
        break;
    case SourceKind::WideIntervals:
        for (int m = 1; m <= InputMelodyCount; ++m)
            MakeTune(rnd, st.InputMelod[m], -150, 250, rnd.In(10, 60));
        break;
    case SourceKind::Extremes:
        for (int m = 1; m <= InputMelodyCount; ++m) {
            MakeTune(rnd, st.InputMelod[m], 1, 30, 3);
            for (int k = rnd.In(0, 4); k > 0; --k)
                st.InputMelod[m][rnd.In(1, MelodyLength)] = rnd.OneIn(2) ? INT_MAX : INT_MIN;
        }
        break;
    case SourceKind::NearCopies: {
        MakeTune(rnd, st.InputMelod[1], 5, 20, 2);
        for (int m = 2; m <= InputMelodyCount; ++m)
            for (int p = 1; p <= MelodyLength; ++p)
                st.InputMelod[m][p] = st.InputMelod[1][p] + (rnd.OneIn(5) ? rnd.In(-1, 1) : 0);
        break;
    }
    }
}

inline std::int32_t OutsidePosition(CaseRandom& rnd) {
    static constexpr std::int32_t outside[] = {0, -1, 65, 66, 1000, INT_MIN, INT_MAX};
    return outside[rnd.In(0, 6)];
}

inline void MakeOrder(CaseRandom& rnd, MelodyState& st, OrderKind kind) {
    for (int s = 1; s <= MelodyLength; ++s)
        st.Posled[s] = s;
    for (int s = MelodyLength; s >= 2; --s) {
        const int k = rnd.In(1, s);
        std::swap(st.Posled[s], st.Posled[k]);
    }
    switch (kind) {
    case OrderKind::PermutationFromOne:
        for (int s = 1; s <= MelodyLength; ++s)
            if (st.Posled[s] == 1)
                std::swap(st.Posled[s], st.Posled[1]);
        break;
    case OrderKind::Permutation:
        break;
    case OrderKind::Repeats:
        for (int k = rnd.In(1, 12); k > 0; --k)
            st.Posled[rnd.In(1, MelodyLength)] = st.Posled[rnd.In(1, MelodyLength)];
        break;
    case OrderKind::OutsideEntries:
        for (int k = rnd.In(1, 8); k > 0; --k)
            st.Posled[rnd.In(1, MelodyLength)] = OutsidePosition(rnd);
        break;
    case OrderKind::Anything:
        for (int s = 1; s <= MelodyLength; ++s)
            if (rnd.OneIn(4))
                st.Posled[s] = rnd.OneIn(3) ? OutsidePosition(rnd) : rnd.In(1, MelodyLength);
        break;
    case OrderKind::FewPositions: {
        const int used = rnd.In(4, 22);
        for (int s = used + 1; s <= MelodyLength; ++s)
            st.Posled[s] = OutsidePosition(rnd);
        if (rnd.OneIn(3))
            st.Posled[rnd.In(1, used)] = rnd.In(1, MelodyLength);
        if (rnd.OneIn(2))
            st.Posled[1] = 1;
        break;
    }
    case OrderKind::OutsideThenRankZero: {
        const int used = rnd.In(9, 22);
        for (int s = used + 1; s <= MelodyLength; ++s)
            st.Posled[s] = OutsidePosition(rnd);
        for (int k = rnd.In(1, 3); k > 0; --k)
            st.Posled[rnd.In(2, 7)] = OutsidePosition(rnd);
        if (rnd.OneIn(2))
            st.Posled[1] = 1;
        break;
    }
    }
}

inline std::int32_t SomeRank(CaseRandom& rnd) {
    if (rnd.OneIn(10))
        return rnd.OneIn(2) ? INT_MIN : INT_MAX;
    return rnd.In(-5, 15);
}

inline void MakeRanks(CaseRandom& rnd, MelodyState& st,
                      OrderKind order = OrderKind::PermutationFromOne) {
    for (int s = 1; s <= MelodyLength; ++s)
        st.NomerMax[s] = 1;
    // Mostly the window's grid (steps 2..8); sometimes any step.
    for (int s = 2; s <= 8; ++s)
        if (rnd.OneIn(2))
            st.NomerMax[s] = SomeRank(rnd);
    if (rnd.OneIn(3))
        for (int k = rnd.In(1, 10); k > 0; --k)
            st.NomerMax[rnd.In(2, MelodyLength)] = SomeRank(rnd);
    if (order != OrderKind::OutsideThenRankZero)
        return;
    for (int s = 2; s < MelodyLength; ++s) {
        const bool outside = st.Posled[s] < 1 || st.Posled[s] > MelodyLength;
        if (outside && !rnd.OneIn(4))
            st.NomerMax[s + 1] = rnd.OneIn(5) ? INT_MIN : rnd.In(-3, 0);
    }
}

inline std::int32_t SomeMinStat(CaseRandom& rnd) {
    if (rnd.OneIn(12))
        return INT_MAX;
    if (rnd.OneIn(20))
        return rnd.OneIn(2) ? 0 : INT_MIN;
    return rnd.In(1, 13);
}

// A run of random cases of one kind of sources and one kind of order.
struct RandomSuite {
    SourceKind sources;
    OrderKind order;
    int cases;
};

// The suite's name, from its two kinds: "TunesFromOne", "WideFewPositions".
inline std::string RandomSuiteName(const RandomSuite& suite) {
    std::string name;
    switch (suite.sources) {
    case SourceKind::Tunes:
        name = "Tunes";
        break;
    case SourceKind::WideIntervals:
        name = "Wide";
        break;
    case SourceKind::Extremes:
        name = "Extremes";
        break;
    case SourceKind::NearCopies:
        name = "NearCopies";
        break;
    }
    switch (suite.order) {
    case OrderKind::PermutationFromOne:
        return name + "FromOne";
    case OrderKind::Permutation:
        return name + "Permutation";
    case OrderKind::Repeats:
        return name + "Repeats";
    case OrderKind::OutsideEntries:
        return name + "Outside";
    case OrderKind::Anything:
        return name + "Anything";
    case OrderKind::FewPositions:
        return name + "FewPositions";
    case OrderKind::OutsideThenRankZero:
        return name + "OutsideThenRankZero";
    }
    return name;
}

inline void PrintTo(const RandomSuite& suite, std::ostream* out) {
    *out << RandomSuiteName(suite);
}

// Names a test of a table of suites by its suite, for INSTANTIATE_TEST_SUITE_P.
inline std::string RandomSuiteTestName(const testing::TestParamInfo<RandomSuite>& info) {
    return RandomSuiteName(info.param);
}
