// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>
#include <limits>

#include "melody_data/EInOutError.h"
#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "synthesis/Composer.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/OtherInstance.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/NewMelodySteps.h"

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// The number typed and the order that must be read for it; the state keeps the latter, so typing 5
// leaves 2 in NomerPosled.
struct OrderCase {
    std::int32_t number;
    std::int32_t orderRead;
};

TEST_F(StepsTest, EveryOrderNumberButOneReadsTheSecondOrder) {
    // The 1 at the end shows that the first order comes back after the second has been read.
    const OrderCase cases[] = {{1, 1}, {2, 2}, {5, 2}, {7, 2}, {0, 2}, {-3, 2}, {Max32, 2}, {1, 1}};
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.number);
        ApplyOrder(state, c.number);
        EXPECT_EQ(state.NomerPosled, c.orderRead);
        EXPECT_EQ(state.Posled, Order(c.orderRead));
    }
}

struct MinStatCase {
    std::int32_t typed;
    bool corrected;
    std::int32_t minStat;
};

TEST_F(StepsTest, MinStatBelowOneIsCorrectedWithItsMessage) {
    // The lower limit is 1 and there is no upper one: the largest 32-bit number passes unchanged
    // and without a message.
    const MinStatCase cases[] = {
        {0, true, 1},  {-5, true, 1},   {Min32, true, 1},      {1, false, 1},
        {7, false, 7}, {12, false, 12}, {Max32, false, Max32},
    };
    for (const MinStatCase& c : cases) {
        SCOPED_TRACE(c.typed);
        messages.clear();
        // A mark set before the call, to show below that correcting MinStat leaves the ranks
        // alone.
        state.NomerMax[3] = 9;
        EXPECT_EQ(CorrectMinStat(state, c.typed, record), c.corrected);
        EXPECT_EQ(state.MinStat, c.minStat);
        EXPECT_EQ(messages, c.corrected ? std::vector<std::string>{MinStatBelowOneMessage}
                                        : std::vector<std::string>{});
        // Nothing is composed until the ranks are given.
        EXPECT_EQ(state.NomerMax[3], 9);
        EXPECT_EQ(state.MelodNew, TMelod{});
    }
}

struct ComposeCase {
    const char* what;
    int order;
    std::int32_t minStat;
    // Starts at step 2: element 0 is the rank of step 2 and element 6 that of step 8.
    StepRanks ranks;
};

// The oracle is the composer run directly on ranks laid out by hand.
TEST_F(StepsTest, ComposeTakesTheRanksOfStepsTwoToEightAndOneForTheRest) {
    const ComposeCase cases[] = {
        {"all ones", 1, 1, {1, 1, 1, 1, 1, 1, 1}},
        {"ranks as typed in the window", 1, 1, {3, 1, 1, 0, 1, 1, 12}},
        {"ranks without limits", 2, 2, {-4, Max32, 2, Min32, 1, 5, 1}},
        {"MinStat beyond every group", 2, 12, {2, 2, 2, 2, 2, 2, 2}},
    };
    for (const ComposeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ApplyOrder(state, c.order);
        CorrectMinStat(state, c.minStat, record);
        // Step 1 and steps 9 to 64 must lose this 5 and become 1. Without the filling, a rank that
        // ComposeWithRanks forgot to set could go unnoticed.
        for (int s = 1; s <= MelodyLength; ++s)
            state.NomerMax[s] = 5; // what an earlier composition may have left
        ComposeWithRanks(state, c.ranks);

        // The expected state is new for each case while the tested one goes on from the case
        // before, so equal melodies also show that nothing left over from earlier compositions
        // matters here.
        MelodyState expected;
        StartUp(expected);
        expected.Posled = Order(c.order);
        expected.MinStat = c.minStat;
        for (int s = 1; s <= MelodyLength; ++s)
            expected.NomerMax[s] = s >= 2 && s <= 8 ? c.ranks[s - 2] : 1;
        ComposeMelodNew(expected);
        EXPECT_EQ(state.NomerMax, expected.NomerMax);
        EXPECT_EQ(state.MelodNew, expected.MelodNew);
        // Two melodies of zeros would be equal too, so something must have been composed.
        EXPECT_NE(state.MelodNew, TMelod{});
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(StepsTest, NewMelodyPlaysAfterTheToneReset) {
    ApplyOrder(state, 1);
    ComposeWithRanks(state, {1, 1, 1, 1, 1, 1, 1});
    ToneRecorder recorder;
    state.ToneDur = 123;
    PlayNewMelody(state, recorder);
    EXPECT_EQ(state.ToneDur, UniformNoteDurationMs);
    std::vector<ToneRecorder::Request> expected;
    // The composed notes may lie outside the 1 to 60 of the frequency table, so the expected tones
    // are built here instead of by TonesOf, which looks up every note. Note 61, for example,
    // becomes a rest of 400 ms.
    for (int p = 1; p <= MelodyLength; ++p)
        if (state.MelodNew[p] >= 1 && state.MelodNew[p] <= 60)
            expected.push_back({state.NotaFreq[state.MelodNew[p]], 400, false});
        else
            expected.push_back({0, 400, true}); // a note beyond the table is a rest
    EXPECT_EQ(recorder.requests, expected);
}

TEST_F(StepsTest, AppendConfirmsOnceTheMelodyIsInTheList) {
    const std::string before = ReadBytes(OutputFileName);
    state.MelodNew = ListMelody2;
    std::vector<std::string> listWhenConfirmed;
    // Reads the list at the moment the message arrives. Looking at the file after the call could
    // not tell whether the confirmation came before or after the writing.
    const ShowMessageFn confirm = [&](const std::string& text) {
        messages.push_back(text);
        listWhenConfirmed.push_back(ReadBytes(OutputFileName));
    };
    AppendNewMelody(state, confirm);
    AppendNewMelody(state, confirm); // the same melody again is one more line
    const std::string once = before + ListRecord(ListMelody2);
    EXPECT_EQ(messages, (std::vector<std::string>{MelodyAppendedMessage, MelodyAppendedMessage}));
    EXPECT_EQ(listWhenConfirmed, (std::vector<std::string>{once, once + ListRecord(ListMelody2)}));
}

// The window's "Добавить" while an editor saves the list: the list is
// replaced by a rename while the append waits for the lock that an instance
// of an earlier version holds. The confirmation comes only once the melody
// is in the list at its name.
TEST_F(StepsTest, AppendConfirmsOnlyWhatIsInTheListAtItsName) {
    const std::string saved = ListRecord(ListMelody2) + ListRecord(ListMelody2);
    FakeLockClock clock;
    OtherInstance other(OutputFileName);
    // A shared lock held elsewhere is enough to keep an exclusive one waiting.
    ASSERT_TRUE(other.Lock(LOCK_SH));
    // Runs while the append waits: the first pause puts the saved list in place and releases the
    // lock. After that saved.TXT is gone, so later pauses do nothing.
    clock.onPause = [&](std::chrono::milliseconds) {
        if (!std::filesystem::exists("saved.TXT"))
            return;
        std::filesystem::rename("saved.TXT", OutputFileName);
        other.LetGo();
    };
    WriteBytes("saved.TXT", saved);
    // Differs from the melody that fills the saved list, so the added record can be told from
    // those already there.
    state.MelodNew = SourceMelody(3);
    std::vector<std::string> listWhenConfirmed;
    AppendNewMelody(state, [&](const std::string& text) {
        messages.push_back(text);
        listWhenConfirmed.push_back(ReadBytes(OutputFileName));
    });
    EXPECT_EQ(messages, std::vector<std::string>{MelodyAppendedMessage});
    // A file opened before the rename is no longer the one at this name, and a record written to
    // it would be lost. The expected bytes are therefore the saved list plus the new melody.
    EXPECT_EQ(listWhenConfirmed, std::vector<std::string>{saved + ListRecord(SourceMelody(3))});
}

TEST_F(StepsTest, AFailedAppendConfirmsNothing) {
    std::filesystem::remove(OutputFileName);
    EXPECT_THROW(AppendNewMelody(state, record), EInOutError);
    EXPECT_EQ(messages, std::vector<std::string>{});
    // Appending needs an existing list and must not leave a new one behind when it fails.
    EXPECT_FALSE(std::filesystem::exists(OutputFileName));
}

} // namespace
