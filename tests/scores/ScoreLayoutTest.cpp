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

namespace {

TimedMelody Quarters(const std::vector<int>& notes) {
    std::vector<std::pair<int, std::uint32_t>> timed;
    for (int note : notes)
        timed.push_back({note, 400});
    return Melody(timed);
}

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A high tune under 8va while it stands above A6, a higher one under 15ma:
// each format marks where the sign begins and ends, and still writes the
// pitches as they sound.
TEST(ScoreWriters, OctaveSigns) {
    // C7 D7 E7 C7 | B6, then A6 and C6 that need no sign.
    const Score score = LayOutScore({Quarters({40, 42, 44, 40, 39, 37, 28, 28})}, 0, {});
    const std::string xml = MusicXmlText(score);
    EXPECT_TRUE(Has(xml, "<octave-shift type=\"down\" size=\"8\"/></direction-type>\n"
                         "      </direction>\n"
                         "      <note>\n"
                         "        <pitch><step>C</step><octave>7</octave></pitch>"))
        << xml;
    EXPECT_TRUE(Has(xml, "<pitch><step>B</step><octave>6</octave></pitch>\n"
                         "        <duration>4</duration>\n"
                         "        <voice>1</voice>\n"
                         "        <type>quarter</type>\n"
                         "      </note>\n"
                         "      <direction>\n"
                         "        <direction-type><octave-shift type=\"stop\" size=\"8\"/>"))
        << xml;
    EXPECT_TRUE(Has(AbcText(score), "K:C\n!8va(!y c''2 d''2 e''2 c''2 | !8va)!b'2 a'2 c'2 c'2 |]"))
        << AbcText(score);
    EXPECT_TRUE(Has(LilyPondText(score), "\\ottava #1 c''''4 d''''4 e''''4 c''''4 |\n"
                                         "    b'''4 \\ottava #0 a'''4 c'''4 c'''4 \\bar"))
        << LilyPondText(score);

    // C8 B7 A7 need two octaves; one passage of 15ma then holds the C7 and
    // B6 after them too.
    const Score higher = LayOutScore({Quarters({52, 51, 49, 40, 39, 37, 28, 28})}, 0, {});
    const std::string xml15 = MusicXmlText(higher);
    EXPECT_TRUE(Has(xml15, "<octave-shift type=\"down\" size=\"15\"/>")) << xml15;
    EXPECT_TRUE(Has(xml15, "<octave-shift type=\"stop\" size=\"15\"/>")) << xml15;
    EXPECT_FALSE(Has(xml15, "size=\"8\"")) << xml15;
    EXPECT_TRUE(Has(AbcText(higher), "!15ma(!y c'''2 b''2 a''2 c''2 | !15ma)!b'2 a'2"))
        << AbcText(higher);
    EXPECT_TRUE(Has(LilyPondText(higher), "\\ottava #2 c'''''4 b''''4 a''''4 c''''4 |\n"
                                          "    b'''4 \\ottava #0 a'''4"))
        << LilyPondText(higher);
}

TEST(ScoreWriters, ALowTuneInTheBassClef) {
    const Score score = LayOutScore({Quarters({1, 2, 3, 4, 1, 4, 1, 1})}, 0, {});
    EXPECT_TRUE(Has(MusicXmlText(score), "<clef><sign>F</sign><line>4</line></clef>"));
    EXPECT_TRUE(Has(AbcText(score), "\nK:Am clef=bass\n")) << AbcText(score);
    EXPECT_TRUE(Has(LilyPondText(score), "\\clef bass\n    \\key a \\minor\n"));
    // A sequence of low melodies in two keys says the clef with each.
    const Score two = LayOutScore(
        {Quarters({1, 3, 4, 1, 1, 3, 4, 1}), Quarters({2, 4, 6, 2, 2, 4, 6, 2})}, 0, {});
    EXPECT_TRUE(Has(AbcText(two), "\nK:Am clef=bass\n")) << AbcText(two);
    EXPECT_TRUE(Has(AbcText(two), "[K:Bb clef=bass] ")) << AbcText(two);
    // The same notes an octave up are treble.
    const Score treble = LayOutScore({Quarters({13, 14, 15, 16, 13, 16, 13, 13})}, 0, {});
    EXPECT_TRUE(Has(MusicXmlText(treble), "<clef><sign>G</sign><line>2</line></clef>"));
    EXPECT_TRUE(Has(LilyPondText(treble), "\\clef treble\n"));
}

// The signature and the mode, the accidentals a bar needs against it, and
// a melody of a sequence in another key changing it where it begins.
TEST(ScoreWriters, KeySignatures) {
    // F major: F A C, then B flat, B natural, B flat in one bar.
    const TimedMelody f = Quarters({9, 13, 16, 9, 14, 15, 14, 9});
    // D minor with its C sharp.
    const TimedMelody d = Quarters({6, 9, 13, 6, 5, 6, 5, 6});
    const Score score = LayOutScore({f, d}, 1600, {});
    const std::string xml = MusicXmlText(score);
    EXPECT_TRUE(Has(xml, "<key><fifths>-1</fifths><mode>major</mode></key>")) << xml;
    EXPECT_TRUE(Has(xml, "<attributes><key><fifths>-1</fifths><mode>minor</mode></key>"
                         "</attributes>"))
        << xml;
    // The first B flat says nothing, the natural and the flat after it do.
    const std::size_t firstFlat = xml.find("<step>B</step><alter>-1</alter>");
    const std::size_t natural = xml.find("<accidental>natural</accidental>");
    const std::size_t flat = xml.find("<accidental>flat</accidental>");
    EXPECT_LT(firstFlat, natural);
    EXPECT_LT(natural, flat);
    EXPECT_EQ(xml.find("<accidental>", xml.find("<accidental>flat</accidental>") + 1),
              xml.find("<accidental>sharp</accidental>")); // then only D minor's C sharp
    const std::string abc = AbcText(score);
    EXPECT_TRUE(Has(abc, "\nK:F\n")) << abc;
    EXPECT_TRUE(Has(abc, "[K:Dm] \"^")) << abc;
    EXPECT_TRUE(Has(abc, "B2 =B2 _B2 F2")) << abc;
    const std::string ly = LilyPondText(score);
    EXPECT_TRUE(Has(ly, "\\key f \\major")) << ly;
    EXPECT_TRUE(Has(ly, "\\key d \\minor d'4")) << ly;
    EXPECT_TRUE(Has(ly, "bes'4 b'4 bes'4")) << ly;
    EXPECT_TRUE(Has(ly, "cis'4")) << ly;
}

// Each format names the square lead for its MIDI: MusicXML as program 81
// counted from 1, ABC as abc2midi's "%%MIDI program 80" counted from 0; and
// LilyPond's \midi block has lilypond write the MIDI at all.
TEST(ScoreWriters, TheMidiInstrumentAndLilyPondsMidi) {
    const Score score = LayOutScore({Quarters({13})}, 0, {});
    EXPECT_TRUE(Has(MusicXmlText(score), "<midi-program>81</midi-program>"));
    EXPECT_TRUE(Has(AbcText(score), "\n%%MIDI program 80\nK:"));
    const std::string ly = LilyPondText(score);
    EXPECT_TRUE(Has(ly, "midiInstrument = \"lead 1 (square)\""));
    EXPECT_TRUE(Has(ly, "  \\layout { }\n  \\midi { }\n}\n")) << ly;
}

} // namespace

namespace {

// A sharp tied over the bar line is not said again where the tie ends, but
// the next note of its name in that bar says it.
TEST(ScoreWriters, AnAccidentalTiedOverTheBar) {
    // F major, an F#5 held over beats 4 and 1 and played again.
    const Score score = LayOutScore({Melody({{4, 400},
                                             {9, 400},
                                             {8, 400},
                                             {22, 800},
                                             {22, 400},
                                             {9, 400},
                                             {4, 400},
                                             {9, 400},
                                             {8, 400},
                                             {11, 400},
                                             {9, 400}})},
                                    0, {});
    const std::string xml = MusicXmlText(score);
    std::vector<std::size_t> sharps;
    for (std::size_t at = xml.find("<accidental>"); at != std::string::npos;
         at = xml.find("<accidental>", at + 1))
        sharps.push_back(at);
    ASSERT_NE(xml.find("<key><fifths>-1</fifths><mode>major</mode></key>"), std::string::npos);
    ASSERT_EQ(sharps.size(), 2u) << xml;
    const std::size_t bar2 = xml.find("<measure number=\"2\">");
    const std::size_t tieEnd = xml.find("<tie type=\"stop\"/>");
    EXPECT_LT(sharps[0], bar2);   // the first F#
    EXPECT_GT(sharps[1], tieEnd); // the F# after the tied one
    EXPECT_EQ(xml.substr(sharps[1], 30), "<accidental>sharp</accidental>");
}

} // namespace
