// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pianoroll/TimedMelody.h"
#include "sound/Players.h"
#include "sound/ToneRecorder.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

// The real start-up on a folder of our own, so that the note table and the
// BESM-4 tables are the ones the program plays.
class TimedMelodyTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string sources;
        for (int m = 1; m <= InputMelodyCount; ++m)
            sources += Numbers(m, 64) + "\r\n";
        TempWorkDir dir(MelodyFileBytes{.sources = sources});
        StartUp(state);
    }

    // What the players request, as the picture must show it: every tone and
    // rest one after the other from time 0.
    struct Heard {
        std::vector<TimedNote> tones; // position and note left 0
        std::uint64_t lengthMs = 0;
    };
    static Heard HeardFrom(const ToneRecorder& recorder) {
        Heard heard;
        for (const ToneRecorder::Request& r : recorder.requests) {
            if (!r.rest)
                heard.tones.push_back({0, 0, r.frequencyHz, heard.lengthMs, r.durationMs});
            heard.lengthMs += r.durationMs;
        }
        return heard;
    }
    static void ExpectShowsWhatIsHeard(const TimedMelody& shown, const ToneRecorder& recorder) {
        const Heard heard = HeardFrom(recorder);
        ASSERT_EQ(shown.notes.size(), heard.tones.size());
        for (std::size_t i = 0; i < shown.notes.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown.notes[i].frequencyHz, heard.tones[i].frequencyHz);
            EXPECT_EQ(shown.notes[i].startMs, heard.tones[i].startMs);
            EXPECT_EQ(shown.notes[i].durationMs, heard.tones[i].durationMs);
        }
        EXPECT_EQ(shown.lengthMs, heard.lengthMs);
    }

    MelodyState state;
};

TEST_F(TimedMelodyTest, TitlesNameTheMelodyAsTheWindowsDo) {
    state.NomerMelInput = 3;
    state.NomerMelOutput = 12;
    state.NomerPosled = 2;
    state.MinStat = 5;
    for (int step = 1; step <= 64; ++step)
        state.NomerMax[step] = 1;
    for (int step = 2; step <= 8; ++step)
        state.NomerMax[step] = step - 1;
    state.NomerMax[9] = 99; // not a step the user sets: not in the settings

    struct Case {
        TimedMelody shown;
        std::string title, settings, titleLine;
    };
    const Case cases[] = {
        {TimedSourceMelody(state), "Исходная мелодия 3", "", "Исходная мелодия 3"},
        {TimedListMelody(state), "Мелодия 12 из списка", "", "Мелодия 12 из списка"},
        {TimedNewMelody(state), "Новая мелодия",
         "последовательность 2, MinStat 5, № max 1 2 3 4 5 6 7",
         "Новая мелодия: последовательность 2, MinStat 5, № max 1 2 3 4 5 6 7"},
        {TimedBESM4Melody(state, 1), "БЭСМ-4, мелодия 1", "", "БЭСМ-4, мелодия 1"},
        {TimedBESM4Melody(state, 4), "БЭСМ-4, мелодия 4", "", "БЭСМ-4, мелодия 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(c.shown.title, c.title);
        EXPECT_EQ(c.shown.settings, c.settings);
        EXPECT_EQ(c.shown.TitleLine(), c.titleLine);
    }
}

// The picture is what the players request: the same tones, in the same
// order, at the same times. Notes that play nothing (0, negatives) take no
// time; notes above 60 take their time in silence.
TEST_F(TimedMelodyTest, A64NoteMelodyShowsExactlyWhatIsPlayed) {
    const TMelod cases[] = {
        MelodyFrom(1),                                        // 1..64: 61..64 are rests
        MelodyOf([](int) { return 13; }),                     // 64 notes of 440 Hz
        MelodyOf([](int p) { return p % 3 == 0 ? 0 : p; }),   // gaps that take no time
        MelodyOf([](int p) { return p % 5 == 0 ? -7 : 60; }), // negatives, the top note
        MelodyOf([](int p) { return p < 32 ? 61 : 2; }),      // leading rests
        MelodyOf([](int) { return 0; }),                      // never filled
        MelodyOf([](int p) { return p % 2 ? 1 : 1000; }),
    };
    for (const TMelod& melody : cases) {
        SCOPED_TRACE(::testing::PrintToString(melody));
        state.MelodNew = melody;
        ToneReset(state);
        ToneRecorder recorder;
        PlayMelod(state, state.MelodNew, recorder);
        const TimedMelody shown = TimedNewMelody(state);
        ExpectShowsWhatIsHeard(shown, recorder);
        for (const TimedNote& n : shown.notes) {
            EXPECT_EQ(melody[n.position], n.note);
            EXPECT_EQ(n.frequencyHz, state.NotaFreq[n.note]);
        }
    }
}

TEST_F(TimedMelodyTest, PositionsAndStartsOfAMelodyWithGapsAndRests) {
    state.OutputMelod = MelodyOf([](int p) { return p == 1 ? 13 : p == 2 ? 0 : p == 3 ? 61 : 0; });
    state.OutputMelod[4] = 25;
    state.OutputMelod[64] = 1;
    const TimedMelody shown = TimedListMelody(state);
    // Position 2 takes no time, position 3 is 400 ms of silence.
    EXPECT_EQ(shown.notes,
              (std::vector<TimedNote>{
                  {1, 13, 440, 0, 400}, {4, 25, 880, 800, 400}, {64, 1, 220, 1200, 400}}));
    EXPECT_EQ(shown.lengthMs, 1600u);
}

TEST_F(TimedMelodyTest, SourceMelodiesAreTheChosenRow) {
    for (int number : {1, 7, 11}) {
        state.NomerMelInput = number;
        const TimedMelody shown = TimedSourceMelody(state);
        ASSERT_FALSE(shown.notes.empty());
        EXPECT_EQ(shown.notes.front().note, number) << number; // row m starts at note m
        EXPECT_EQ(shown.notes.front().position, 1);
    }
    state.NomerMelInput = 0; // not chosen yet: nothing to show
    EXPECT_TRUE(TimedSourceMelody(state).notes.empty());
}

// The built-in tables: 27, 34, 45 and 45 notes lasting 12.8, 25.6, 25.6 and
// 25.6 s; each note lasts its stored units of 400 ms.
TEST_F(TimedMelodyTest, BESM4MelodiesShowTheirOwnDurations) {
    const std::vector<TimedMelody> sequence = TimedBESM4Sequence(state);
    ASSERT_EQ(sequence.size(), 4u);
    const std::size_t counts[] = {27, 34, 45, 45};
    const std::uint64_t lengths[] = {12800, 25600, 25600, 25600};
    for (int m = 1; m <= 4; ++m) {
        SCOPED_TRACE(m);
        const TimedMelody& shown = sequence[m - 1];
        EXPECT_EQ(shown.title, "БЭСМ-4, мелодия " + std::to_string(m));
        EXPECT_EQ(shown.notes.size(), counts[m - 1]);
        EXPECT_EQ(shown.lengthMs, lengths[m - 1]);
        for (const TimedNote& n : shown.notes) {
            EXPECT_EQ(n.note, state.BESM4Nota[m][n.position]);
            EXPECT_EQ(n.durationMs, 400u * state.BESM4Dlit[m][n.position]);
        }
        state.NomerBESM4 = m;
        ToneRecorder recorder;
        PlayBESM4Melod(state, recorder);
        ExpectShowsWhatIsHeard(shown, recorder);
    }
}

// Slots the built-in tables do not have, against the player.
TEST_F(TimedMelodyTest, UnusualBESM4SlotsShowWhatIsPlayed) {
    state.BESM4Nota[2][3] = -4;  // empty
    state.BESM4Nota[2][5] = 61;  // a rest of its duration
    state.BESM4Dlit[2][7] = 0;   // a note of no time: not requested
    state.BESM4Nota[2][40] = 13; // after the used slots, with no duration
    state.BESM4Nota[2][41] = 14;
    state.BESM4Dlit[2][41] = 3;
    state.NomerBESM4 = 2;
    ToneRecorder recorder;
    PlayBESM4Melod(state, recorder);
    const TimedMelody shown = TimedBESM4Melody(state, 2);
    ExpectShowsWhatIsHeard(shown, recorder);
    for (const TimedNote& n : shown.notes)
        EXPECT_TRUE(n.position != 3 && n.position != 5 && n.position != 7 && n.position != 40)
            << n.position;
    EXPECT_EQ(shown.notes.back(),
              (TimedNote{41, 14, state.NotaFreq[14], shown.lengthMs - 1200, 1200}));
}

// The settings line of a new melody and of a sweep's run: the order, MinStat
// as a number or as values, the seven ranks in their steps' order.
TEST(SettingsLineTest, NamesTheOrderMinStatAndTheRanksOfSteps2To8) {
    const RankTexts ranks = {"1", "2", "3", "4", "5", "6", "7"};
    EXPECT_EQ(SettingsLine({"2", "5", ranks}),
              "последовательность 2, MinStat 5, № max 1 2 3 4 5 6 7");
    EXPECT_EQ(SettingsLine({"1", "1..3,8", ranks}),
              "последовательность 1, MinStat 1..3,8, № max 1 2 3 4 5 6 7");
}

TEST(NoteNameTest, NamesWithOctavesFromA3) {
    const std::pair<int, const char*> cases[] = {
        {1, "A3"},   {2, "A#3"},  {3, "B3"},  {4, "C4"},   {5, "C#4"},
        {12, "G#4"}, {13, "A4"},  {15, "B4"}, {16, "C5"},  {25, "A5"},
        {59, "G8"},  {60, "G#8"}, {0, "G#3"}, {-11, "A2"}, {-12, "G#2"},
    };
    for (const auto& [note, name] : cases)
        EXPECT_EQ(NoteName(note), name) << note;
}

} // namespace
