// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scores/ScoreLayout.h"
#include "scores/ScoreWriters.h"

namespace {

TimedMelody Melody(const std::vector<std::pair<int, std::uint32_t>>& notes,
                   std::uint32_t gapMs = 0) {
    TimedMelody melody{"Исходная мелодия 3", "", {}, 0};
    int position = 0;
    for (const auto& [note, ms] : notes) {
        if (note > 0)
            melody.notes.push_back({++position, note, 0, melody.lengthMs, ms});
        melody.lengthMs += ms + gapMs;
    }
    return melody;
}

struct Written {
    int key;
    int sixteenths;
    bool tied;
};

std::vector<std::vector<Written>> Bars(const Score& score) {
    std::vector<std::vector<Written>> bars;
    for (const auto& bar : score.bars) {
        bars.emplace_back();
        for (const ScorePiece& piece : bar)
            bars.back().push_back({piece.key, piece.sixteenths, piece.tiedToNext});
    }
    return bars;
}

bool operator==(const Written& a, const Written& b) {
    return a.key == b.key && a.sixteenths == b.sixteenths && a.tied == b.tied;
}

TEST(ScoreLayout, QuartersHalvesWholesAndTiesOverTheBar) {
    // 400 ms a quarter; the half starting on beat 4 is tied into the next bar.
    const Score score =
        LayOutScore({Melody({{13, 400}, {14, 800}, {15, 1600}, {16, 800}, {17, 1600}})}, 0, {});
    const std::vector<std::vector<Written>> expected = {
        {{69, 4, false}, {70, 8, false}, {71, 4, true}},
        {{71, 12, false}, {72, 4, true}},
        {{72, 4, false}, {73, 12, true}},
        {{73, 4, false}, {0, 12, false}}, // the last bar filled with a rest
    };
    EXPECT_EQ(Bars(score), expected);
}

TEST(ScoreLayout, GapsAndSeparatorsAreRests) {
    // A gap of 400 ms between two notes, and the BESM-4 separator of 2000 ms
    // after each melody: the second melody starts on bar 3.
    const Score score =
        LayOutScore({Melody({{13, 400}, {0, 400}, {13, 400}}), Melody({{1, 400}})}, 2000, {});
    const std::vector<std::vector<Written>> expected = {
        {{69, 4, false}, {0, 4, false}, {69, 4, false}, {0, 4, false}},
        {{0, 16, false}},
        {{57, 4, false}, {0, 12, false}},
        {{0, 8, false}, {0, 8, false}}, // the separator's end, then the bar filled
    };
    EXPECT_EQ(Bars(score), expected);
    EXPECT_EQ(score.bars[0][0].words, "Исходная мелодия 3");
}

TEST(ScoreLayout, PitchNames) {
    EXPECT_EQ(PitchOfKey(60), (ScorePitch{'C', 0, 4}));
    EXPECT_EQ(PitchOfKey(70), (ScorePitch{'B', -1, 4}));           // B flat in C major
    EXPECT_EQ(PitchOfKey(70, {2, true}), (ScorePitch{'A', 1, 4})); // the leading note of B minor
    EXPECT_EQ(PitchOfKey(57).octave, 3);                           // note 1, A3
    EXPECT_EQ(PitchOfKey(116), (ScorePitch{'A', -1, 8}));          // note 60, A flat 8
}

// The writers' texts: the title, the settings, the program and the pitches.
TEST(ScoreWriters, TitlesAndPitchesInEachFormat) {
    TimedMelody melody = Melody({{13, 400}, {14, 400}, {4, 800}, {16, 1600}});
    const Score score =
        LayOutScore({melody}, 0,
                    {"Новая мелодия", "последовательность 1, MinStat 1", "VarnelKompozitor 1.0.1"});
    const std::string xml = MusicXmlText(score);
    EXPECT_NE(xml.find("<work-title>Новая мелодия</work-title>"), std::string::npos);
    EXPECT_NE(xml.find("<software>VarnelKompozitor 1.0.1</software>"), std::string::npos);
    EXPECT_NE(xml.find("последовательность 1, MinStat 1"), std::string::npos);
    // A, B flat, C: F major.
    EXPECT_NE(xml.find("<step>B</step><alter>-1</alter><octave>4</octave>"), std::string::npos);
    EXPECT_NE(xml.find("<type>half</type>"), std::string::npos);
    EXPECT_NE(xml.find("<per-minute>150</per-minute>"), std::string::npos);

    EXPECT_EQ(AbcText(score), "X:1\nT:Новая мелодия\nN:последовательность 1, MinStat 1\n"
                              "Z:VarnelKompozitor 1.0.1\nM:4/4\nL:1/8\nQ:1/4=150\n"
                              "%%MIDI program 80\nK:F\n"
                              "A2 B2 C4 | c8 |]\n");
    const std::string ly = LilyPondText(score);
    EXPECT_NE(ly.find("title = \"Новая мелодия\""), std::string::npos);
    EXPECT_NE(ly.find("\\key f \\major"), std::string::npos) << ly;
    EXPECT_NE(ly.find("a'4 bes'4 c'2 |\n    c''1 \\bar \"|.\""), std::string::npos) << ly;
}

// Once a letter has an accidental in a bar, its later notes say theirs.
TEST(ScoreWriters, AbcAccidentalsCannotBeMisread) {
    // C to A, then C#, C, C, C#: D minor, whose leading note is C#.
    const Score score = LayOutScore({Melody({{4, 400},
                                             {6, 400},
                                             {8, 400},
                                             {9, 400},
                                             {11, 400},
                                             {13, 400},
                                             {16, 400},
                                             {4, 400},
                                             {5, 400},
                                             {4, 400},
                                             {16, 400},
                                             {17, 400}})},
                                    0, {});
    EXPECT_NE(AbcText(score).find("^C2 =C2 =c2 ^c2 |]"), std::string::npos) << AbcText(score);
    // In F major a B natural between two B flats: the signature's flat is
    // named again once the bar has had the natural.
    const Score f = LayOutScore(
        {Melody({{9, 400}, {13, 400}, {16, 400}, {9, 400}, {14, 400}, {15, 400}, {14, 400}})}, 0,
        {});
    EXPECT_NE(AbcText(f).find("F2 | B2 =B2 _B2 z2 |]"), std::string::npos) << AbcText(f);
}

} // namespace
