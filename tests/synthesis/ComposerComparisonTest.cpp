// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped composer against the literal one on many reproducible cases:
// the melody and every table and working value of the composer must match
// after each composition, including several compositions on one state.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "synthesis/Composer.h"
#include "tests/support/RandomCases.h"
#include "tests/synthesis/LiteralComposer.h"
#include "tests/synthesis/StateDifferences.h"

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(VARNEL_UNDER_ASAN)
constexpr int Scale = 10; // the literal composer is about 9 times slower under the sanitizers
#else
constexpr int Scale = 1;
#endif

// Runs `cases` cases; each composes one to three times on the same pair of
// states, with new parameters (and sometimes a new order) every time.
void Compare(const RandomSuite& suite, std::uint64_t seed) {
    CaseRandom rnd(seed);
    const int cases = suite.cases / Scale > 0 ? suite.cases / Scale : 1;
    for (int n = 0; n < cases; ++n) {
        MelodyState fast;
        MakeSources(rnd, fast, suite.sources);
        MakeOrder(rnd, fast, suite.order);
        MelodyState slow;
        slow.InputMelod = fast.InputMelod;
        slow.Posled = fast.Posled;
        const int compositions = rnd.In(1, 3);
        for (int k = 1; k <= compositions; ++k) {
            if (k > 1 && rnd.OneIn(3))
                MakeOrder(rnd, fast, suite.order);
            MakeRanks(rnd, fast, suite.order);
            fast.MinStat = SomeMinStat(rnd);
            slow.Posled = fast.Posled;
            slow.NomerMax = fast.NomerMax;
            slow.MinStat = fast.MinStat;

            ComposeMelodNew(fast);
            literal::ComposeMelodNew(slow);
            const std::string diff = ComposedStateDifferences(fast, slow, "literal");
            ASSERT_TRUE(diff.empty()) << RandomSuiteName(suite) << ", seed " << seed << ", case "
                                      << n << ", composition " << k << ":\n"
                                      << diff;
        }
    }
}

class ComposerComparison : public testing::TestWithParam<RandomSuite> {};

TEST_P(ComposerComparison, MatchesLiteralComposer) {
    Compare(GetParam(), 0x5EED0000u + static_cast<std::uint64_t>(GetParam().order) * 31 +
                            static_cast<std::uint64_t>(GetParam().sources));
}

// Full orders make the literal composer examine all 635,375 triples, so they
// are fewer; orders with a short run of positions are cheap and many.
const RandomSuite suites[] = {
    {SourceKind::Tunes, OrderKind::PermutationFromOne, 80},
    {SourceKind::Tunes, OrderKind::Permutation, 25},
    {SourceKind::Tunes, OrderKind::Repeats, 40},
    {SourceKind::Tunes, OrderKind::OutsideEntries, 25},
    {SourceKind::Tunes, OrderKind::Anything, 40},
    {SourceKind::Tunes, OrderKind::FewPositions, 1200},
    {SourceKind::WideIntervals, OrderKind::PermutationFromOne, 25},
    {SourceKind::WideIntervals, OrderKind::FewPositions, 500},
    {SourceKind::Extremes, OrderKind::Anything, 20},
    {SourceKind::Extremes, OrderKind::FewPositions, 400},
    {SourceKind::NearCopies, OrderKind::PermutationFromOne, 40},
    {SourceKind::NearCopies, OrderKind::Repeats, 25},
    {SourceKind::NearCopies, OrderKind::FewPositions, 600},
    {SourceKind::Tunes, OrderKind::OutsideThenRankZero, 600},
    {SourceKind::NearCopies, OrderKind::OutsideThenRankZero, 300},
};

INSTANTIATE_TEST_SUITE_P(Cases, ComposerComparison, testing::ValuesIn(suites), RandomSuiteTestName);

// The composer keeps what it worked out from the source melodies for the
// compositions that follow on the same state; new sources, or a single note
// of one source changed, must count as they are.
TEST(ComposerComparison, NewSourcesOnAUsedStateMatchLiteralComposer) {
    CaseRandom rnd(0x5EED1234u);
    const SourceKind kinds[] = {SourceKind::Tunes, SourceKind::NearCopies,
                                SourceKind::WideIntervals, SourceKind::Extremes};
    auto fast = std::make_unique<MelodyState>();
    auto slow = std::make_unique<MelodyState>();
    for (int n = 0; n < 24; ++n) {
        if (n % 2 == 0) {
            MakeSources(rnd, *fast, kinds[n / 2 % 4]);
        } else {
            // The sources before, with one note of one melody moved a step
            // towards 0 (a note at an end of the 32-bit range stays within it).
            const int m = rnd.In(1, InputMelodyCount);
            const int p = rnd.In(1, MelodyLength);
            fast->InputMelod[m][p] += fast->InputMelod[m][p] > 0 ? -1 : 1;
        }
        MakeOrder(rnd, *fast, n % 3 == 0 ? OrderKind::Repeats : OrderKind::PermutationFromOne);
        MakeRanks(rnd, *fast, OrderKind::PermutationFromOne);
        fast->MinStat = SomeMinStat(rnd);
        slow->InputMelod = fast->InputMelod;
        slow->Posled = fast->Posled;
        slow->NomerMax = fast->NomerMax;
        slow->MinStat = fast->MinStat;

        ComposeMelodNew(*fast);
        literal::ComposeMelodNew(*slow);
        const std::string diff = ComposedStateDifferences(*fast, *slow, "literal");
        ASSERT_TRUE(diff.empty()) << "composition " << n << ":\n" << diff;
    }
}

} // namespace
