// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importing/TuneReaders.h"
#include "tests/support/SourceLineFacts.h"

namespace {

// Gives short ABC texts to ReadAbcTune and compares the keys, onsets, rests and voices of the
// lines it returns with fixed values. Most tests go through Only, which puts X:, T: and M:4/4
// before the given header, asks for number 0 and expects exactly one line. The body follows the
// header directly, so a header has to end with a line break. When the tune has no lines, Only
// returns an empty one, so the test fails on its comparison instead of indexing an empty vector.
SourceLine Only(const std::string& body, const std::string& header = "L:1/8\nK:C\n") {
    const SourceTune tune = ReadAbcTune("X:1\nT:t\nM:4/4\n" + header + body + "\n", 0);
    EXPECT_EQ(tune.lines.size(), 1u);
    return tune.lines.empty() ? SourceLine{} : tune.lines[0];
}

// Each case: a tune's body and the MIDI keys it plays, middle C being 60.
struct KeyCase {
    // Becomes part of the test's name, so it must be unique among the cases and hold only letters,
    // digits and underscores.
    std::string name;
    std::string header;
    std::string body;
    std::vector<int> keys;
    // GoogleTest finds this by argument-dependent lookup and shows the case's name in its messages
    // instead of raw bytes.
    friend void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }
};

const KeyCase KeyCases[] = {
    {"Octaves", "L:1/8\nK:C\n", "C, C c c' A,", {48, 60, 72, 84, 57}},
    {"KeySignatureSharpsF", "L:1/8\nK:G\n", "F f G", {66, 78, 67}},
    {"MinorMode", "L:1/8\nK:Am\n", "F G", {65, 67}},
    {"DorianMode", "L:1/8\nK:D dor\n", "F c B", {65, 72, 71}},
    {"ExplicitKeyAccidentals", "L:1/8\nK:D exp ^f\n", "F c", {66, 72}},
    {"AccidentalLastsToTheBar", "L:1/8\nK:C\n", "^C C | C", {61, 61, 60}},
    {"NaturalCancelsTheKey", "L:1/8\nK:D\n", "=F F | F", {65, 65, 66}},
    {"DoubleFlatAndSharp", "L:1/8\nK:C\n", "__B ^^F", {69, 67}},
    {"MicrotoneIsItsNaturalNote", "L:1/8\nK:C\n", "_/E E", {64, 64}},
    {"ChordSymbolsAndDecorationsPassedOver", "L:1/8\nK:C\n", "\"Am\"!trill!A .B ~c", {69, 71, 72}},
    {"GraceNotesLeftOut", "L:1/8\nK:C\n", "{ag}A B", {69, 71}},
    {"TiedNoteHasOneOnset", "L:1/8\nK:C\n", "A2- | A2 B", {69, 71}},
    {"RepeatPlayedTwice", "L:1/8\nK:C\n", "|: A B :| c", {69, 71, 69, 71, 72}},
    {"Endings", "L:1/8\nK:C\n", "|: A |1 B :|2 c || d", {69, 71, 69, 72, 74}},
    {"DoubleColonRepeatsBothSides", "L:1/8\nK:C\n", "|: A :: B :|", {69, 69, 71, 71}},
    {"InlineKeyChange", "L:1/8\nK:C\n", "F [K:G] F", {65, 66}},
};

class AbcKeys : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AbcKeys, Case) {
    const KeyCase& c = GetParam();
    EXPECT_EQ(KeysOf(Only(c.body, c.header)), c.keys);
}

INSTANTIATE_TEST_SUITE_P(Cases, AbcKeys, ::testing::ValuesIn(KeyCases),
                         [](const auto& info) { return info.param.name; });

TEST(AbcTuneReader, LengthsBrokenRhythmAndTupletsPlaceTheOnsets) {
    // L:1/8: an eighth is half a quarter.
    const SourceLine line = Only("A2 B/ c3/2 d>e f<g (3abc d");
    // In quarters: A2 fills 0 to 1, B/ lasts 0.25 and c3/2 0.75, which brings d to 2. The > splits
    // a quarter as 0.75 and 0.25, the < the other way round, and the triplet fits three eighths
    // into the quarter from 4 to 5.
    const std::vector<double> expected = {0,    1, 1.25,        2,           2.75, 3,
                                          3.25, 4, 4 + 1.0 / 3, 4 + 2.0 / 3, 5};
    const std::vector<double> onsets = OnsetsOf(line);
    // Fatal, because the loop below indexes both vectors by the same i.
    ASSERT_EQ(onsets.size(), expected.size());
    for (std::size_t i = 0; i < onsets.size(); ++i)
        EXPECT_NEAR(onsets[i], expected[i], 1e-9) << i;
}

TEST(AbcTuneReader, ChordNotesShareTheirOnset) {
    const SourceLine line = Only("[CEG]2 [Ac]");
    EXPECT_EQ(KeysOf(line), (std::vector<int>{60, 64, 67, 69, 72}));
    EXPECT_EQ(OnsetsOf(line), (std::vector<double>{0, 0, 0, 1, 1}));
}

TEST(AbcTuneReader, RestsCountAndTakeTime) {
    const SourceLine line = Only("A z B Z | c");
    EXPECT_EQ(line.rests, 2);
    // A and z take half a quarter each, so B starts at 1 and ends at 1.5; four quarters of Z then
    // put c at 5.5.
    EXPECT_EQ(OnsetsOf(line), (std::vector<double>{0, 1, 5.5})); // Z: a 4/4 bar of rest
}

TEST(AbcTuneReader, TheTuneIsChosenByItsNumber) {
    const std::string file = "X:1\nT:one\nK:C\nC D\n\nX:7\nT:seven\nK:C\nE F G\n";
    EXPECT_EQ(KeysOf(ReadAbcTune(file, 7).lines.at(0)), (std::vector<int>{64, 65, 67}));
    EXPECT_EQ(ReadAbcTune(file, 7).number, 7);
    EXPECT_EQ(KeysOf(ReadAbcTune(file, 0).lines.at(0)), (std::vector<int>{60, 62}));
    try {
        ReadAbcTune(file, 3);
        FAIL();
    } catch (const ImportRefused& refused) {
        // The refusal has to list the numbers the file does hold.
        EXPECT_NE(std::string(refused.what()).find("1, 7"), std::string::npos) << refused.what();
    }
    EXPECT_THROW(ReadAbcTune("no tune here\n", 0), ImportRefused);
}

TEST(AbcTuneReader, VoicesAreLinesAndChannel10IsPercussion) {
    const SourceTune tune =
        ReadAbcTune("X:1\nK:C\nV:1\nA B c\nV:drum\n%%MIDI channel 10\nC C C C\nV:1\nd\n", 0);
    ASSERT_EQ(tune.lines.size(), 2u);
    EXPECT_EQ(tune.lines[0].voice, "1");
    // The second V:1 goes on with the first voice's line, so d (74) follows its c.
    EXPECT_EQ(KeysOf(tune.lines[0]), (std::vector<int>{69, 71, 72, 74}));
    EXPECT_FALSE(tune.lines[0].percussion);
    EXPECT_EQ(tune.lines[1].voice, "drum");
    EXPECT_TRUE(tune.lines[1].percussion);
}

} // namespace
