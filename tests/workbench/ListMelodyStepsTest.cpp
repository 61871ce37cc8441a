// SPDX-License-Identifier: GPL-3.0-or-later
#include <filesystem>

#include "melody_data/EInOutError.h"
#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/ListMelodySteps.h"

namespace {

// One read: the list's bytes and the number asked for, then the messages in their order, the
// number left in the state and the melody it holds.
struct ReadCase {
    const char* what;
    std::string list;
    std::int32_t number;
    std::vector<std::string> messages;
    std::int32_t numberAfter;
    TMelod melodyRead;
};

TEST_F(StepsTest, ListNumberZeroReadsTheFirstAndBeyondTheListTheLast) {
    // What OutputMelod holds before each read: a list without melodies keeps it.
    const TMelod before = MelodyOf([](int) { return 77; });
    const std::string two = ListRecord(ListMelody1) + ListRecord(ListMelody2);
    // Zero is turned into 1 with its message before the list is read, so zero on an empty list
    // gives both messages: first the correction, then the end of the list, which leaves the number
    // at 0.
    const ReadCase cases[] = {
        {"zero", two, 0, {NoSuchMelodyFirstReadMessage}, 1, ListMelody1},
        {"first", two, 1, {}, 1, ListMelody1},
        {"last", two, 2, {}, 2, ListMelody2},
        {"one beyond", two, 3, {NoSuchMelodyLastReadMessage}, 2, ListMelody2},
        {"far beyond", two, 99999, {NoSuchMelodyLastReadMessage}, 2, ListMelody2},
        // Only 0 is turned into 1: a negative number reads to the end of the
        // list without a message and stays as it was.
        {"negative", two, -2, {}, -2, ListMelody2},
        {"empty list", "", 1, {NoSuchMelodyLastReadMessage}, 0, before},
        {"zero, empty list",
         "",
         0,
         {NoSuchMelodyFirstReadMessage, NoSuchMelodyLastReadMessage},
         0,
         before},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        WriteBytes(OutputFileName, c.list);
        // Messages and OutputMelod are reset for each case. Otherwise the melody of the case
        // before could pass for one just read.
        messages.clear();
        state.OutputMelod = before;
        ReadListMelody(state, c.number, record);
        EXPECT_EQ(messages, c.messages);
        EXPECT_EQ(state.NomerMelOutput, c.numberAfter);
        EXPECT_EQ(state.OutputMelod, c.melodyRead);
    }
}

TEST_F(StepsTest, AMissingListFailsAfterTheZeroMessage) {
    std::filesystem::remove(OutputFileName);
    EXPECT_THROW(ReadListMelody(state, 0, record), EInOutError);
    // The zero message comes before the file is opened, so it is recorded although the read then
    // throws. The melody stays as the start left it.
    EXPECT_EQ(messages, std::vector<std::string>{NoSuchMelodyFirstReadMessage});
    EXPECT_EQ(state.OutputMelod, TMelod{});
}

TEST_F(StepsTest, ListMelodyPlaysTheMelodyReadLastAfterTheToneReset) {
    ToneRecorder recorder;
    ReadListMelody(state, 2, record);
    state.NomerMelOutput = 1; // not consulted: the melody read is played
    // A leftover duration that playing must replace: TonesOf expects 400 ms for each note.
    state.ToneDur = 123;
    PlayListMelody(state, recorder);
    EXPECT_EQ(state.ToneDur, UniformNoteDurationMs);
    EXPECT_EQ(recorder.requests, TonesOf(state, ListMelody2));
}

} // namespace
