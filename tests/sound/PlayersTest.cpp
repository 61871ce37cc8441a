// SPDX-License-Identifier: GPL-3.0-or-later
#include <climits>
#include <vector>

#include <gtest/gtest.h>

#include "sound/Players.h"
#include "sound/ToneRecorder.h"
#include "tests/sound/StartedState.h"

namespace {

using Request = ToneRecorder::Request;

// A tone as ToneRecorder keeps it. The last field tells tones from rests, so comparing whole
// requests catches a note played as silence.
Request Note(std::uint32_t hz, std::uint32_t ms) {
    return {hz, ms, false};
}
// A recorded rest has frequency 0 as well as the rest flag set, and both must match in a
// comparison.
Request Pause(std::uint32_t ms) {
    return {0, ms, true};
}
// The separator is a tone of 10 Hz, not a rest, so it is recorded with the flag false.
const Request Separator{10, 2000, false};

class PlayersTest : public ::testing::Test {
  protected:
    void SetUp() override { StartUpIn(state); }

    // Slots count from 1, so the first note goes to index 1 and index 0 stays 0. Slots after the
    // list stay 0 too, which PlayMelod passes over without a request. The list must fit the table,
    // as nothing here checks its length.
    TMelod Melody(std::initializer_list<std::int32_t> notes) {
        TMelod melody{};
        int p = 1;
        for (std::int32_t note : notes)
            melody[p++] = note;
        return melody;
    }

    // Replaces BESM-4 melody 1 by the given (note, units) slots; the rest empty.
    void SetBESM4Melody1(std::initializer_list<std::pair<std::int32_t, std::int32_t>> slots) {
        // Both tables are cleared first, or the built-in notes would play on after the given
        // slots.
        state.BESM4Nota[1].fill(0);
        state.BESM4Dlit[1].fill(0);
        int i = 1;
        for (auto [note, units] : slots) {
            state.BESM4Nota[1][i] = note;
            state.BESM4Dlit[1][i] = units;
            ++i;
        }
        // PlayBESM4Melod plays the melody whose number stands here.
        state.NomerBESM4 = 1;
    }

    MelodyState state;
    ToneRecorder recorder;
};

TEST_F(PlayersTest, MelodyOfThirteensIs64RequestsOf440HzFor400Ms) {
    TMelod melody;
    // This fills index 0 too, yet 64 requests are expected: index 0 is never played.
    melody.fill(13);
    ToneReset(state);
    PlayMelod(state, melody, recorder);
    EXPECT_EQ(recorder.requests, std::vector<Request>(64, Note(440, 400)));
    EXPECT_EQ(state.ToneDur, 400);
    EXPECT_EQ(state.ToneFreq, 440);
}

TEST_F(PlayersTest, EveryPositionInOrderAtItsTableFrequencyForToneDur) {
    TMelod melody{};
    std::vector<Request> expected;
    for (int p = 1; p <= 64; ++p) {
        // 7 and 60 share no factor, so positions 1 to 60 meet each note once: position 1 gives
        // note 8, position 60 gives note 1, and position 61 starts over at 8.
        melody[p] = (p * 7) % 60 + 1; // every note of the table, out of order
        expected.push_back(Note(state.NotaFreq[melody[p]], 123));
    }
    // Set without ToneReset, to a length other than its 400 ms, so the test shows that PlayMelod
    // takes ToneDur as it finds it.
    state.ToneDur = 123;
    PlayMelod(state, melody, recorder);
    EXPECT_EQ(recorder.requests, expected);
    EXPECT_EQ(state.ToneDur, 123);
}

TEST_F(PlayersTest, NotesOutsideTheTable) {
    struct Case {
        std::int32_t note;
        std::vector<Request> expected; // between a 440 Hz note and an 880 Hz note
    };
    const Case cases[] = {
        {0, {}},
        {-1, {}},
        {INT_MIN, {}},
        {1, {Note(220, 400)}},
        {60, {Note(6624, 400)}},
        {61, {Pause(400)}},
        {1000, {Pause(400)}},
        {INT_MAX, {Pause(400)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.note);
        recorder.requests.clear();
        ToneReset(state);
        // The known notes on both sides show whether the middle one takes time: 0 and below
        // vanish, while numbers above 60 hold their place as a rest of ToneDur.
        PlayMelod(state, Melody({13, c.note, 25}), recorder);
        std::vector<Request> expected = {Note(440, 400)};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        expected.push_back(Note(880, 400));
        EXPECT_EQ(recorder.requests, expected);
    }
}

TEST_F(PlayersTest, MelodyNeverFilledMakesNoRequest) {
    ToneReset(state);
    PlayMelod(state, state.MelodNew, recorder);
    PlayMelod(state, state.OutputMelod, recorder);
    EXPECT_TRUE(recorder.requests.empty());
}

TEST_F(PlayersTest, BuiltInBESM4SequenceMakes155Requests) {
    PlayBESM4Sequence(state, recorder);
    ASSERT_EQ(recorder.requests.size(), 155u);

    // 27 + 34 + 45 + 45 = 151 notes, and a separator after each of the four melodies makes 155.
    const std::size_t noteCounts[4] = {27, 34, 45, 45};
    const std::uint32_t totalsMs[4] = {12800, 25600, 25600, 25600};
    std::size_t k = 0;
    for (int m = 0; m < 4; ++m) {
        SCOPED_TRACE(m + 1);
        std::uint32_t total = 0;
        for (std::size_t n = 0; n < noteCounts[m]; ++n, ++k) {
            const Request& r = recorder.requests[k];
            EXPECT_FALSE(r.rest);
            EXPECT_GE(r.frequencyHz, state.NotaFreq[2]);
            EXPECT_LE(r.frequencyHz, state.NotaFreq[17]);
            EXPECT_TRUE(r.durationMs == 400 || r.durationMs == 800 || r.durationMs == 1600);
            total += r.durationMs;
        }
        EXPECT_EQ(total, totalsMs[m]);
        // The increment steps over the separator, so k stands at the next melody's first note.
        EXPECT_EQ(recorder.requests[k++], Separator);
    }
    EXPECT_EQ(state.NomerBESM4, 4);
    // Request 154 is the last separator and 153 the last note: the separator's 2000 ms must not
    // end up in ToneDur.
    EXPECT_EQ(static_cast<std::uint32_t>(state.ToneDur), recorder.requests[153].durationMs);
}

TEST_F(PlayersTest, BESM4MelodyOneOpensWithItsStoredNotesLowered) {
    state.NomerBESM4 = 1;
    PlayBESM4Melod(state, recorder);
    ASSERT_GE(recorder.requests.size(), 5u);
    const int notes[5] = {10, 12, 14, 14, 14};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(recorder.requests[i], Note(state.NotaFreq[notes[i]], 400));
}

TEST_F(PlayersTest, BESM4SlotsEmptyNegativeAndOfNoDuration) {
    // A unit lasts 400 ms, so 1, 2 and 4 units give 400, 800 and 1600 ms.
    SetBESM4Melody1({{13, 1}, {0, 0}, {1, 2}, {-3, 4}, {25, 4}, {5, 0}});
    PlayBESM4Melod(state, recorder);
    // The empty and negative slots add nothing between their neighbours; the
    // slot of duration 0 makes no request but leaves ToneDur at 0.
    EXPECT_EQ(recorder.requests,
              (std::vector<Request>{Note(440, 400), Note(220, 800), Note(880, 1600)}));
    EXPECT_EQ(state.ToneDur, 0);
    // The frequency is stored as well, even though the slot of no duration is not played.
    EXPECT_EQ(state.ToneFreq, state.NotaFreq[5]);
}

TEST_F(PlayersTest, BESM4EmptySlotKeepsToneDur) {
    SetBESM4Melody1({{13, 2}, {-1, 4}});
    PlayBESM4Melod(state, recorder);
    // 2 units of 400 ms; had the skipped slot's 4 units been taken, this would be 1600.
    EXPECT_EQ(state.ToneDur, 800);
}

TEST_F(PlayersTest, BESM4MelodyWithNoNoteLeavesToneDur) {
    SetBESM4Melody1({});
    // No whole number of 400 ms units gives 777, so any write to ToneDur would show.
    state.ToneDur = 777;
    PlayBESM4Melod(state, recorder);
    EXPECT_TRUE(recorder.requests.empty());
    EXPECT_EQ(state.ToneDur, 777);
}

TEST_F(PlayersTest, BESM4SeparatorFollowsTheLastUsedSlotAtOnce) {
    SetBESM4Melody1({{13, 1}, {14, 1}, {15, 1}});
    for (int m = 2; m <= 4; ++m) {
        state.BESM4Nota[m].fill(0);
        state.BESM4Dlit[m].fill(0);
    }
    // Only the last slot of melody 3 is used: the 63 empty ones before it must add no time.
    // Melodies 2 and 4 are wholly empty and still get their separators.
    state.BESM4Nota[3][64] = 13;
    state.BESM4Dlit[3][64] = 1;
    PlayBESM4Sequence(state, recorder);
    EXPECT_EQ(recorder.requests,
              (std::vector<Request>{Note(440, 400), Note(464, 400), Note(492, 400), Separator,
                                    Separator, Note(440, 400), Separator, Separator}));
}

TEST_F(PlayersTest, BESM4NoteAboveTheTableIsARestOfItsDuration) {
    // The units count for a rest as for a note: 2 give 800 ms. Slot {99, 0} makes no request but
    // still sets ToneDur to 0.
    SetBESM4Melody1({{61, 2}, {13, 1}, {99, 0}});
    PlayBESM4Melod(state, recorder);
    EXPECT_EQ(recorder.requests, (std::vector<Request>{Pause(800), Note(440, 400)}));
    EXPECT_EQ(state.ToneDur, 0);
}

TEST_F(PlayersTest, BESM4MelodyNumberOutsideTheTablesPlaysNothing) {
    for (std::int32_t m : {0, 5, -1, INT_MIN, INT_MAX}) {
        state.NomerBESM4 = m;
        // Set anew for each number, so that a change made by one case cannot hide in the next.
        state.ToneDur = 400;
        PlayBESM4Melod(state, recorder);
        EXPECT_TRUE(recorder.requests.empty()) << m;
        EXPECT_EQ(state.ToneDur, 400);
    }
}

TEST_F(PlayersTest, ToneResetAfterTheBESM4SequenceGives400MsNotes) {
    PlayBESM4Sequence(state, recorder);
    // Drops the sequence's requests, so the comparison below sees the melody alone.
    recorder.requests.clear();
    ToneReset(state);
    TMelod melody;
    melody.fill(1);
    PlayMelod(state, melody, recorder);
    EXPECT_EQ(recorder.requests, std::vector<Request>(64, Note(220, 400)));
}

} // namespace
