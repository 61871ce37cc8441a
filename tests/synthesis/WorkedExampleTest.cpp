// SPDX-License-Identifier: GPL-3.0-or-later
// The composer's first steps on a small made-up example, with both the
// shipped and the literal composer. The order names positions 1, 2, 3 and
// then nothing, so only steps 2 and 3 decide a note; ranks of 0 after step 3
// keep the winning score of step 3's last choice for inspection.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <ostream>
#include <string>

#include "synthesis/Composer.h"
#include "tests/synthesis/LiteralComposer.h"

namespace {

// A composer and the name its tests carry.
struct Composer {
    const char* name;
    std::function<void(MelodyState&)> compose;
    void operator()(MelodyState& st) const { compose(st); }
    friend void PrintTo(const Composer& composer, std::ostream* os) { *os << composer.name; }
};

// Intervals from position 1 to 2 and from 2 to 3 of melodies 1..11.
constexpr int FirstInterval[11] = {+2, +2, 0, -1, +2, 0, +3, +2, 0, -1, +5};
constexpr int SecondInterval[11] = {-2, +1, 0, 0, -2, 0, 0, 0, 0, +1, -2};

void SetUpExample(MelodyState& st, int decidedSteps) {
    for (int m = 1; m <= InputMelodyCount; ++m) {
        st.InputMelod[m].fill(20);
        st.InputMelod[m][2] = 20 + FirstInterval[m - 1];
        st.InputMelod[m][3] = st.InputMelod[m][2] + SecondInterval[m - 1];
    }
    for (int s = 1; s <= MelodyLength; ++s) {
        st.Posled[s] = s <= decidedSteps ? s : 0;
        st.NomerMax[s] = s <= decidedSteps ? 1 : 0;
    }
}

struct Composers : testing::TestWithParam<Composer> {};

struct StepTwoCase {
    std::int32_t rank;
    std::int32_t note;  // before the shift
    std::int32_t score; // the winning score left afterwards
};

TEST_P(Composers, StepTwoTakesTheRankedVoteOfPositionOne) {
    // Votes: 52 four times, 50 three times, 49 twice, 53 and 55 once.
    const StepTwoCase cases[] = {
        {1, 52, 4},  {2, 50, 3},        {3, 49, 2}, {4, 55, 1}, {5, 53, 1},      {6, 100, 0},
        {7, 100, 0}, {INT_MAX, 100, 0}, {0, 1, 0},  {-1, 1, 0}, {INT_MIN, 1, 0},
    };
    for (const StepTwoCase& c : cases) {
        MelodyState st;
        SetUpExample(st, 2);
        st.NomerMax[2] = c.rank;
        st.MinStat = 1;
        GetParam()(st);
        // Positions 3..64 keep 0, so the shift adds 1 to every note.
        EXPECT_EQ(st.MelodNew[1], 51) << "rank " << c.rank;
        EXPECT_EQ(st.MelodNew[2], c.note + 1) << "rank " << c.rank;
        EXPECT_EQ(st.MelodNew[3], 1) << "rank " << c.rank;
        EXPECT_EQ(st.Composer.WinningScore, c.score) << "rank " << c.rank;
    }
}

struct StepThreeCase {
    std::int32_t rank;
    std::int32_t minStat;
    std::int32_t note;  // before the shift
    std::int32_t score; // of the choice that decided
};

TEST_P(Composers, StepThreeFallsBackBelowMinStat) {
    const StepThreeCase cases[] = {
        // The pair context: melodies 1, 2, 5, 8 agree and vote 50, 53, 50, 52.
        {1, 1, 50, 2},
        {1, 2, 50, 2},
        // Score 2 is below 3: the single contexts decide; 50 and 52 both
        // score 6 and the higher value wins, though 50 has more votes in all.
        {1, 3, 52, 6},
        // Rank 2 of the pair context is 53 with score 1, below 2; the single
        // contexts' second value is 50.
        {2, 2, 50, 6},
        // The single contexts' third value: 53, counted 3 times at position 1.
        {3, 3, 53, 3},
        {2, 1, 53, 1},
        // Ranks beyond the three candidates fall back, and the single
        // contexts have only 49, 50, 52, 53.
        {4, 1, 49, 1},
        {5, 1, 100, 0},
        {0, 1, 1, 0},
        {1, 12, 52, 6},
        {1, INT_MAX, 52, 6},
    };
    for (const StepThreeCase& c : cases) {
        MelodyState st;
        SetUpExample(st, 3);
        st.NomerMax[3] = c.rank;
        st.MinStat = c.minStat;
        GetParam()(st);
        const std::string where =
            "rank " + std::to_string(c.rank) + ", MinStat " + std::to_string(c.minStat);
        EXPECT_EQ(st.MelodNew[2], 53) << where;
        EXPECT_EQ(st.MelodNew[3], c.note + 1) << where;
        EXPECT_EQ(st.MelodNew[4], 1) << where;
        // Rank 0 keeps the score that step 2 left.
        EXPECT_EQ(st.Composer.WinningScore, c.rank <= 0 ? 4 : c.score) << where;
    }
}

INSTANTIATE_TEST_SUITE_P(Both, Composers,
                         testing::Values(Composer{"Shipped", ComposeMelodNew},
                                         Composer{"Literal", literal::ComposeMelodNew}),
                         [](const testing::TestParamInfo<Composer>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
