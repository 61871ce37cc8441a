// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "importing/TuneReaders.h"
#include "tests/support/SourceLineFacts.h"

namespace {

// Builds small MusicXML scores as strings and checks the lines of notes that ReadMusicXmlTune
// makes of them: keys, onsets in quarters, voices, rests and percussion. A test joins notes into
// measures and parts, wraps them in the score header, turns the text into bytes and compares the
// tune read with values worked out by hand. The tests share no state, so each can be changed
// alone. The refusal cases pass their text straight to the reader, without the header.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// An empty list stands for a single part P1, so a test that passes its own list must declare in it
// the ids its parts use.
std::string Score(const std::string& parts, const std::string& list = "") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE score-partwise PUBLIC \"-//Recordare//DTD MusicXML 3.1 Partwise//EN\" "
           "\"http://www.musicxml.org/dtds/partwise.dtd\">\n"
           "<score-partwise version=\"3.1\"><part-list>" +
           (list.empty() ? "<score-part id=\"P1\"><part-name>A</part-name></score-part>" : list) +
           "</part-list>" + parts + "</score-partwise>";
}

// The bar in extra splits it by place: what precedes it goes before the pitch, what follows it
// goes after the duration. Without a bar all of extra goes before the pitch, as "<chord/>" needs;
// "|<tie type=\"start\"/>" puts nothing there and the tie after the duration.
std::string Note(const std::string& step, int octave, int duration, const std::string& extra = "",
                 int alter = 0, const std::string& voice = "1") {
    // With no bar, find gives npos and substr takes the whole string.
    return "<note>" + extra.substr(0, extra.find('|')) + "<pitch><step>" + step + "</step>" +
           (alter != 0 ? "<alter>" + std::to_string(alter) + "</alter>" : "") + "<octave>" +
           std::to_string(octave) + "</octave></pitch><duration>" + std::to_string(duration) +
           "</duration>" +
           (extra.find('|') != std::string::npos ? extra.substr(extra.find('|') + 1) : "") +
           "<voice>" + voice + "</voice></note>";
}

// Durations count in the divisions in force. At 2 a quarter, C takes 0 to 1 and E shares its
// onset, F sharp starts at 1, the rest at 1.5, and A lasts from 2 to 4. The second measure changes
// to 4 divisions, so B flat starts at 4.
TEST(MusicXmlTuneReader, PitchesDurationsChordsAndRests) {
    const std::string part =
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>2</divisions></attributes>" +
        Note("C", 4, 2) + Note("E", 4, 2, "<chord/>") + Note("F", 4, 1, "", 1) +
        "<note><rest/><duration>1</duration><voice>1</voice></note>" + Note("A", 4, 4) +
        "</measure><measure number=\"2\"><attributes><divisions>4</divisions></attributes>" +
        Note("B", 3, 4, "", -1) + "</measure></part>";
    const SourceTune tune = ReadMusicXmlTune(Bytes(Score(part)));
    ASSERT_EQ(tune.lines.size(), 1u);
    const SourceLine& line = tune.lines[0];
    EXPECT_EQ(line.part, "P1");
    EXPECT_EQ(line.voice, "1");
    EXPECT_EQ(KeysOf(line), (std::vector<int>{60, 64, 66, 69, 58}));
    EXPECT_EQ(OnsetsOf(line), (std::vector<double>{0, 0, 1, 2, 4}));
    EXPECT_EQ(line.rests, 1);
}

// The tied Cs make one note of four quarters, and the grace note takes no time and is counted as
// left out. The backup of 4 returns to the start of the measure for voice 2, whose 1 + 3 quarters
// fill it again, so E falls at 4.
TEST(MusicXmlTuneReader, VoicesBackupTiesAndGraceNotes) {
    const std::string part =
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>" +
        Note("C", 5, 2, "|<tie type=\"start\"/>") + Note("C", 5, 2, "|<tie type=\"stop\"/>") +
        "<note><grace/><pitch><step>D</step><octave>5</octave></pitch><voice>1</voice></note>" +
        "<backup><duration>4</duration></backup>" + Note("C", 3, 1, "", 0, "2") +
        Note("G", 3, 3, "", 0, "2") + "</measure><measure number=\"2\">" + Note("E", 5, 4) +
        "</measure></part>";
    const SourceTune tune = ReadMusicXmlTune(Bytes(Score(part)));
    ASSERT_EQ(tune.lines.size(), 2u);
    EXPECT_EQ(KeysOf(tune.lines[0]), (std::vector<int>{72, 76}));
    EXPECT_EQ(OnsetsOf(tune.lines[0]), (std::vector<double>{0, 4}));
    EXPECT_EQ(tune.lines[0].leftOut, 1);
    EXPECT_EQ(tune.lines[1].voice, "2");
    EXPECT_EQ(KeysOf(tune.lines[1]), (std::vector<int>{48, 55}));
}

// The measures are played 1, 2, 1, 3, 4: the second pass skips the first ending and takes the
// second. Onsets keep growing by 4 through the repeat, so the second A is at 8.
TEST(MusicXmlTuneReader, RepeatsAndEndingsArePlayedOut) {
    const auto measure = [](int n, const std::string& content) {
        return "<measure number=\"" + std::to_string(n) + "\">" + content + "</measure>";
    };
    const std::string part =
        "<part id=\"P1\">" +
        measure(1, "<attributes><divisions>1</divisions></attributes>"
                   "<barline location=\"left\"><repeat direction=\"forward\"/></barline>" +
                       Note("A", 4, 4)) +
        measure(2, "<barline location=\"left\"><ending number=\"1\" type=\"start\"/></barline>" +
                       Note("B", 4, 4) +
                       "<barline location=\"right\"><ending number=\"1\" type=\"stop\"/>"
                       "<repeat direction=\"backward\"/></barline>") +
        measure(3, "<barline location=\"left\"><ending number=\"2\" type=\"start\"/></barline>" +
                       Note("C", 5, 4) +
                       "<barline location=\"right\"><ending number=\"2\" type=\"discontinue\"/>"
                       "</barline>") +
        measure(4, Note("D", 5, 4)) + "</part>";
    const SourceTune tune = ReadMusicXmlTune(Bytes(Score(part)));
    ASSERT_EQ(tune.lines.size(), 1u);
    EXPECT_EQ(KeysOf(tune.lines[0]), (std::vector<int>{69, 71, 69, 72, 74}));
    EXPECT_EQ(OnsetsOf(tune.lines[0]), (std::vector<double>{0, 4, 8, 12, 16}));
}

TEST(MusicXmlTuneReader, APartOnChannel10IsPercussion) {
    const std::string list =
        "<score-part id=\"P1\"><part-name>Lead</part-name></score-part>"
        "<score-part id=\"P2\"><part-name>Drums</part-name><midi-instrument id=\"P2-I1\">"
        "<midi-channel>10</midi-channel></midi-instrument></score-part>";
    // Both parts use the same key range and voice, so only the channel in the part list sets the
    // second apart.
    const std::string parts =
        "<part id=\"P1\"><measure number=\"1\"><attributes><divisions>1</divisions></attributes>" +
        Note("A", 4, 4) + "</measure></part><part id=\"P2\"><measure number=\"1\">" +
        Note("C", 4, 1) + Note("C", 4, 1) + "</measure></part>";
    const SourceTune tune = ReadMusicXmlTune(Bytes(Score(parts, list)));
    ASSERT_EQ(tune.lines.size(), 2u);
    EXPECT_FALSE(tune.lines[0].percussion);
    EXPECT_TRUE(tune.lines[1].percussion);
}

// The first text breaks off inside a tag; the other two are well-formed but have a root element
// other than score-partwise.
TEST(MusicXmlTuneReader, OtherFilesAreRefused) {
    EXPECT_THROW(ReadMusicXmlTune(Bytes("<score-partwise><part")), ImportRefused);
    EXPECT_THROW(ReadMusicXmlTune(Bytes("<score-timewise version=\"3.1\"/>")), ImportRefused);
    EXPECT_THROW(ReadMusicXmlTune(Bytes("<html/>")), ImportRefused);
}

} // namespace
