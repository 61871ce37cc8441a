// SPDX-License-Identifier: GPL-3.0-or-later
// Behaviour of the shipped composer that follows from its method directly,
// each shown on a small fixture.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

#include "synthesis/AgreementTables.h"
#include "synthesis/Composer.h"
#include "tests/support/RandomCases.h"

namespace {

void MakeTunesAndOrder(MelodyState& st, std::uint64_t seed) {
    CaseRandom rnd(seed);
    MakeSources(rnd, st, SourceKind::Tunes);
    MakeOrder(rnd, st, OrderKind::PermutationFromOne);
    st.NomerMax.fill(1);
    st.MinStat = 2;
}

std::int32_t Lowest(const TMelod& melody) {
    return *std::min_element(melody.begin() + 1, melody.end());
}

// Every melody votes at step 2 from position 1 (note 50) with the interval
// given for it, and the order decides position 2 only.
void SetUpStepTwo(MelodyState& st, const int (&intervals)[InputMelodyCount], std::int32_t rank) {
    for (int m = 1; m <= InputMelodyCount; ++m) {
        st.InputMelod[m].fill(200);
        st.InputMelod[m][2] = 200 + intervals[m - 1];
    }
    st.Posled.fill(0);
    st.Posled[1] = 1;
    st.Posled[2] = 2;
    st.NomerMax.fill(1);
    st.NomerMax[2] = rank;
    st.MinStat = 1;
}

TEST(Composer, SameInputsGiveTheSameMelodyOnAFreshOrAUsedState) {
    MelodyState first;
    MakeTunesAndOrder(first, 7);
    ComposeMelodNew(first);
    const TMelod melody = first.MelodNew;
    ComposeMelodNew(first);
    EXPECT_EQ(first.MelodNew, melody);

    MelodyState fresh;
    MakeTunesAndOrder(fresh, 7);
    ComposeMelodNew(fresh);
    EXPECT_EQ(fresh.MelodNew, melody);
}

// The composer works in the tables of the state it is given: composing on
// another state, with other sources, leaves them as they were.
TEST(Composer, KeepsItsTablesInTheStateItComposes) {
    auto mine = std::make_unique<MelodyState>();
    EXPECT_EQ(AgreementOf(mine->Composer).built, 0);
    MakeTunesAndOrder(*mine, 3);
    ComposeMelodNew(*mine);
    const AgreementTables& tables = AgreementOf(mine->Composer);
    EXPECT_GT(tables.built, 0);
    const auto kept = std::make_unique<AgreementTables>(tables);

    auto other = std::make_unique<MelodyState>();
    MakeTunesAndOrder(*other, 4);
    ComposeMelodNew(*other);
    EXPECT_EQ(tables.built, kept->built);
    EXPECT_EQ(tables.firstEntry, kept->firstEntry);
    EXPECT_EQ(tables.pairPool, kept->pairPool);
    EXPECT_EQ(tables.triplePool, kept->triplePool);
    EXPECT_EQ(tables.stamp, kept->stamp);
}

TEST(Composer, LowestNoteIsOneAndNoNoteExceedsHundred) {
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        MelodyState st;
        MakeTunesAndOrder(st, seed);
        ComposeMelodNew(st);
        EXPECT_EQ(Lowest(st.MelodNew), 1) << "seed " << seed;
        EXPECT_LE(*std::max_element(st.MelodNew.begin() + 1, st.MelodNew.end()), 100)
            << "seed " << seed;
    }
}

struct VoteCase {
    int intervals[InputMelodyCount];
    std::int32_t rank;
    std::int32_t note; // position 2 before the shift
};

TEST(Composer, VotesOutsideOneToHundredAndForOneNeverWin) {
    const VoteCase cases[] = {
        // Six votes for 150 count nowhere; five for 40 win.
        {{100, 100, 100, 100, 100, 100, -10, -10, -10, -10, -10}, 1, 40},
        // Votes for 0 and 101 count nowhere, votes for 1 never win: nothing is left.
        {{-50, -50, -50, -50, -50, -50, 51, 51, 51, 51, -49}, 1, 100},
        {{-49, -49, -49, -49, -49, -49, -49, -49, -49, -49, -49}, 1, 100},
        {{-49, -49, -49, -49, -49, -49, -49, -49, -49, -49, 50}, 1, 100},
        {{-49, -49, -49, -49, -49, -49, -49, -49, -49, -49, 50}, 2, 100},
        {{-49, -49, -49, -49, -49, -49, -49, -49, -49, -49, 49}, 1, 99},
        // The far ends of the 32-bit range do not wrap round into 1..100.
        {{INT_MAX - 200, INT_MAX - 200, INT_MAX - 200, INT_MIN + 300, INT_MIN + 300, 1, 1, 1, 1, 1,
          1},
         1,
         51},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, -3, 1},
    };
    for (const VoteCase& c : cases) {
        MelodyState st;
        SetUpStepTwo(st, c.intervals, c.rank);
        ComposeMelodNew(st);
        // Positions 3..64 keep 0, so the shift adds 1.
        EXPECT_EQ(st.MelodNew[2], c.note + 1) << "first interval " << c.intervals[0];
        EXPECT_EQ(st.MelodNew[1], 51);
    }
}

TEST(Composer, RanksOfZeroOrLessPlaceOneAndRanksBeyondTheVotesPlaceHundred) {
    struct {
        std::int32_t rank;
        std::int32_t first;  // position 1 after the shift
        std::int32_t others; // every other position after the shift
    } const cases[] = {{0, 50, 1}, {-5, 50, 1}, {INT_MIN, 50, 1}, {INT_MAX, 1, 51}, {100, 1, 51}};
    for (const auto& c : cases) {
        MelodyState st;
        MakeTunesAndOrder(st, 3);
        st.NomerMax.fill(c.rank);
        ComposeMelodNew(st);
        EXPECT_EQ(st.MelodNew[1], c.first) << "rank " << c.rank;
        for (int p = 2; p <= MelodyLength; ++p)
            ASSERT_EQ(st.MelodNew[p], c.others) << "rank " << c.rank << ", position " << p;
    }
}

TEST(Composer, AnOrderNotBeginningWithOneLeavesItsFirstPositionLowest) {
    MelodyState st;
    MakeTunesAndOrder(st, 11);
    std::swap(st.Posled[1], st.Posled[20]); // position 1 is now decided at step 20
    const std::int32_t first = st.Posled[1];
    ComposeMelodNew(st);
    for (int p = 1; p <= MelodyLength; ++p)
        EXPECT_EQ(st.MelodNew[p] == 1, p == first) << "position " << p;
}

TEST(Composer, EntriesOutsideThePositionsDecideNothing) {
    MelodyState whole;
    MakeTunesAndOrder(whole, 5);
    ComposeMelodNew(whole);
    // The same order without a decision at its last step: position q keeps
    // 0, and every other note keeps its distance from position 1.
    for (std::int32_t outside : {0, -1, 65, INT_MIN, INT_MAX}) {
        MelodyState cut;
        MakeTunesAndOrder(cut, 5);
        const std::int32_t q = cut.Posled[MelodyLength];
        cut.Posled[MelodyLength] = outside;
        ComposeMelodNew(cut);
        for (int p = 2; p <= MelodyLength; ++p) {
            if (p == q)
                EXPECT_EQ(cut.MelodNew[p], 1) << "entry " << outside;
            else
                EXPECT_EQ(cut.MelodNew[p] - cut.MelodNew[1], whole.MelodNew[p] - whole.MelodNew[1])
                    << "entry " << outside << ", position " << p;
        }
    }
}

// Every choice as the composer tells it.
class ChoiceLog : public CompositionObserver {
  public:
    struct Choice {
        int step;
        int order;
        std::int32_t value;
        std::int32_t score;
        bool operator==(const Choice&) const = default;
    };
    void Chose(int step, int order, std::int32_t value, std::int32_t score) override {
        choices.push_back({step, order, value, score});
    }
    void Shifted(std::int32_t) override {}
    std::vector<Choice> AtStep(int step) const {
        std::vector<Choice> found;
        for (const Choice& c : choices)
            if (c.step == step)
                found.push_back(c);
        return found;
    }
    std::vector<Choice> choices;
};

// An order 1 2 X 3 ... whose third entry X names no position, with rank 0 at
// step 4: step 3 has nothing to decide and ranks nothing, so step 4 compares
// the score that step 2's choice left with MinStat and keeps its first choice.
TEST(Composer, AStepThatNamesNoPositionRanksNothingAndLeavesTheScore) {
    for (std::int32_t outside : {0, -1, 65, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(outside);
        MelodyState st;
        MakeTunesAndOrder(st, 7);
        for (int s = 1; s <= MelodyLength; ++s)
            st.Posled[s] = s < 3 ? s : s - 1;
        st.Posled[3] = outside;
        st.NomerMax[4] = 0;
        st.MinStat = 1;
        ChoiceLog log;
        ComposeMelodNewObserved(st, log);

        const std::vector<ChoiceLog::Choice> stepTwo = log.AtStep(2);
        ASSERT_EQ(stepTwo.size(), 1u);
        ASSERT_GE(stepTwo[0].score, 1) << "every melody votes at step 2";
        EXPECT_TRUE(log.AtStep(3).empty());
        const std::vector<ChoiceLog::Choice> stepFour = log.AtStep(4);
        ASSERT_EQ(stepFour.size(), 1u) << "no fallback after a score of 0 nobody gave";
        EXPECT_EQ(stepFour[0], (ChoiceLog::Choice{4, 2, 1, stepTwo[0].score}));
        // Step 4's rank of 0 stores 1 as it always did, one above position
        // 64, which no entry names and which keeps 0.
        EXPECT_EQ(st.MelodNew[3] - st.MelodNew[64], 1);
    }
}

// A composition whose last steps name no position ends with the chosen value
// and the winning score of its last real choice.
TEST(Composer, TrailingEntriesOutsideThePositionsLeaveTheLastChoice) {
    MelodyState st;
    MakeTunesAndOrder(st, 13);
    for (int s = 40; s <= MelodyLength; ++s)
        st.Posled[s] = s % 2 == 0 ? 0 : 65;
    ChoiceLog log;
    ComposeMelodNewObserved(st, log);
    ASSERT_FALSE(log.choices.empty());
    const ChoiceLog::Choice& last = log.choices.back();
    EXPECT_EQ(last.step, 39);
    EXPECT_EQ(st.Composer.ChosenValue, last.value);
    EXPECT_EQ(st.Composer.WinningScore, last.score);
}

TEST(Composer, MinStatAboveEveryScoreDecidesAllFromSinglePositions) {
    MelodyState twelve;
    MakeTunesAndOrder(twelve, 9);
    twelve.MinStat = 12;
    ComposeMelodNew(twelve);
    MelodyState highest;
    MakeTunesAndOrder(highest, 9);
    highest.MinStat = INT_MAX;
    ComposeMelodNew(highest);
    EXPECT_EQ(twelve.MelodNew, highest.MelodNew);
    // Only ChooseNote3 copies its step into the first counter, and with every
    // choice falling back it does so at the last step.
    EXPECT_EQ(twelve.Composer.StepCounter1, MelodyLength);
    EXPECT_EQ(twelve.Composer.StepCounter2, MelodyLength);
}

} // namespace
