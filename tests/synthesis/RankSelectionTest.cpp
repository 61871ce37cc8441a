// SPDX-License-Identifier: GPL-3.0-or-later
// Rank selection over a fixed StatMax: which value a rank takes, its score,
// and what the selection leaves in StatMax.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <utility>

#include "synthesis/RankSelection.h"
#include "tests/support/RandomCases.h"
#include "tests/synthesis/LiteralComposer.h"

namespace {

using Scores = std::initializer_list<std::pair<int, std::int32_t>>; // value, score

void Fill(ComposerState& c, Scores scores) {
    c.StatMax.fill(0);
    for (auto [value, score] : scores)
        c.StatMax[value] = score;
}

struct RankCase {
    Scores scores;
    std::int32_t rank;
    std::int32_t value;
    std::int32_t score;
    Scores cleared; // values whose score the selection sets to 0
};

TEST(RankSelection, TakesTheRankedValueAndClearsTheBetterOnes) {
    const RankCase cases[] = {
        // Equal scores: the higher value first.
        {{{2, 3}, {7, 3}, {50, 1}}, 1, 7, 3, {}},
        {{{2, 3}, {7, 3}, {50, 1}}, 2, 2, 3, {{7, 0}}},
        {{{2, 3}, {7, 3}, {50, 1}}, 3, 50, 1, {{7, 0}, {2, 0}}},
        // Beyond the candidates: 100 with score 0, and nothing left.
        {{{2, 3}, {7, 3}, {50, 1}}, 4, 100, 0, {{7, 0}, {2, 0}, {50, 0}}},
        {{{2, 3}, {7, 3}, {50, 1}}, INT_MAX, 100, 0, {{7, 0}, {2, 0}, {50, 0}}},
        // Value 1 never wins and loses its score.
        {{{1, 9}, {40, 2}}, 1, 40, 2, {{1, 0}}},
        {{{1, 9}}, 1, 100, 0, {{1, 0}}},
        {{}, 1, 100, 0, {}},
        {{}, 2, 100, 0, {}},
        // 100 as a real candidate, then beyond it.
        {{{100, 1}, {99, 1}}, 1, 100, 1, {}},
        {{{100, 1}, {99, 1}}, 2, 99, 1, {{100, 0}}},
        {{{100, 1}, {99, 1}}, 3, 100, 0, {{100, 0}, {99, 0}}},
        // A better score beats a higher value.
        {{{3, 11}, {90, 10}, {91, 10}}, 2, 91, 10, {{3, 0}}},
    };
    for (const RankCase& c : cases) {
        ComposerState composer;
        Fill(composer, c.scores);
        ComposerState expected = composer;
        expected.StatMax[1] = 0;
        for (auto [value, score] : c.cleared)
            expected.StatMax[value] = score;
        SelectRank(composer, c.rank);
        EXPECT_EQ(composer.ChosenValue, c.value) << "rank " << c.rank;
        EXPECT_EQ(composer.WinningScore, c.score) << "rank " << c.rank;
        EXPECT_EQ(composer.StatMax, expected.StatMax) << "rank " << c.rank;
    }
}

TEST(RankSelection, RankZeroOrLessTakesOneAndKeepsTheOldScore) {
    for (std::int32_t rank : {0, -1, -5, INT_MIN}) {
        ComposerState composer;
        Fill(composer, {{1, 4}, {30, 6}});
        composer.WinningScore = 7;
        composer.ChosenValue = 30;
        const auto before = composer.StatMax;
        SelectRank(composer, rank);
        EXPECT_EQ(composer.ChosenValue, 1) << "rank " << rank;
        EXPECT_EQ(composer.WinningScore, 7) << "rank " << rank;
        EXPECT_EQ(composer.StatMax, before) << "rank " << rank;
    }
}

TEST(RankSelection, MatchesPassByPassSelection) {
    CaseRandom rnd(20240611);
    for (int n = 0; n < 4000; ++n) {
        ComposerState fast;
        for (int v = 1; v <= VoteValueCount; ++v)
            fast.StatMax[v] = rnd.OneIn(3) ? rnd.In(0, InputMelodyCount) : 0;
        fast.WinningScore = rnd.In(0, 11);
        ComposerState slow = fast;
        const std::int32_t rank = rnd.OneIn(4) ? SomeRank(rnd) : rnd.In(1, 110);
        SelectRank(fast, rank);
        literal::SelectRank(slow, rank);
        ASSERT_EQ(fast.ChosenValue, slow.ChosenValue) << "case " << n << ", rank " << rank;
        ASSERT_EQ(fast.WinningScore, slow.WinningScore) << "case " << n << ", rank " << rank;
        ASSERT_EQ(fast.StatMax, slow.StatMax) << "case " << n << ", rank " << rank;
    }
}

} // namespace
