// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "melody_data/EInOutError.h"
#include "sound/MidiWriter.h"
#include "sound/Players.h"
#include "tests/sound/StartedState.h"
#include "tests/support/MidiFileReader.h"
#include "tests/support/TempWorkDir.h"

namespace {

std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

MidiEvent On(std::uint64_t tick, std::uint8_t key) {
    return {tick, 0x90, {key, 96}};
}
MidiEvent Off(std::uint64_t tick, std::uint8_t key) {
    return {tick, 0x80, {key, 64}};
}
MidiEvent End(std::uint64_t tick) {
    return {tick, 0xFF, {0x2F}};
}
const MidiEvent Tempo{0, 0xFF, {0x51, 0x06, 0x1A, 0x80}}; // 400,000 us a quarter: 150 a minute
const MidiEvent FourFour{0, 0xFF, {0x58, 4, 2, 24, 8}};
const MidiEvent SquareLead{0, 0xC0, {80}};

class MidiWriterTest : public ::testing::Test {
  protected:
    void SetUp() override {
        StartUpIn(state);
        path = temp.File("out.mid");
    }
    TempFolder temp;
    MelodyState state;
    std::string path;
};

// The tempered form (--tempered): plain keys, as every MIDI file was written
// before the tuned form.
TEST_F(MidiWriterTest, NotesRestsAndTheSeparatorReadBackAsWritten) {
    MidiWriter writer(path, state.NotaFreq, {}, MidiPitch::Tempered);
    writer.Rest(100);
    writer.Tone(440, 400);   // note 13
    writer.Tone(10, 2000);   // the separator: time without a note
    writer.Tone(220, 800);   // note 1
    writer.Tone(6624, 1600); // note 60
    writer.Rest(300);        // trailing time is kept
    writer.Close();

    const MidiFile file = ReadMidiFile(path);
    EXPECT_EQ(file.format, 0);
    EXPECT_EQ(file.tracks, 1);
    EXPECT_EQ(file.division, 400); // a tick is a millisecond
    EXPECT_TRUE(file.complete);
    EXPECT_EQ(file.events, (std::vector<MidiEvent>{Tempo, FourFour, SquareLead, On(100, 69),
                                                   Off(500, 69), On(2500, 57), Off(3300, 57),
                                                   On(3300, 116), Off(4900, 116), End(5200)}));
}

MidiEvent Key(std::uint64_t tick, int fifths, bool minor) {
    return {tick,
            0xFF,
            {0x59, static_cast<std::uint8_t>(fifths), minor ? std::uint8_t{1} : std::uint8_t{0}}};
}

// The key signatures stand at their times: the first among the events of
// the start, a later one between the notes, even inside a rest, and one
// after the end is left out. A quarter of 400 ticks is a 400 ms note.
TEST_F(MidiWriterTest, KeySignaturesAtTheirTimes) {
    MidiWriter writer(path, state.NotaFreq, {}, MidiPitch::Tempered, {},
                      {{2400, -5, true}, {0, -1, false}, {1000, 6, false}, {9000, 2, true}});
    writer.Tone(440, 400);
    writer.Rest(2000);     // the change at 1000 ms falls in it
    writer.Tone(440, 400); // the one at 2400 ms comes before this note
    writer.Tone(220, 400);
    writer.Close();
    EXPECT_EQ(ReadMidiFile(path).events,
              (std::vector<MidiEvent>{Tempo, FourFour, Key(0, -1, false), SquareLead, On(0, 69),
                                      Off(400, 69), Key(1000, 6, false), Key(2400, -5, true),
                                      On(2400, 69), Off(2800, 69), On(2800, 57), Off(3200, 57),
                                      End(3200)}));
}

TEST_F(MidiWriterTest, EveryNoteIsItsNumberPlus56) {
    MidiWriter writer(path, state.NotaFreq);
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(writer.KeyFor(state.NotaFreq[n]), n + 56) << n;
    // Frequencies the table does not hold go to the nearest key.
    EXPECT_EQ(writer.KeyFor(441), 69);
    EXPECT_EQ(writer.KeyFor(37), 26);
    EXPECT_EQ(writer.KeyFor(30000), 127);
}

TEST_F(MidiWriterTest, BESM4SequenceLastsItsRequestedTimeInTicks) {
    MidiWriter writer(path, state.NotaFreq, {}, MidiPitch::Tempered);
    PlayBESM4Sequence(state, writer);
    writer.Close();
    const MidiFile file = ReadMidiFile(path);
    ASSERT_TRUE(file.complete);
    int notes = 0;
    for (const MidiEvent& e : file.events)
        notes += e.status == 0x90;
    EXPECT_EQ(notes, 151);
    // 89.6 s of notes and four separators of 2 s.
    EXPECT_EQ(file.events.back(), End(89600 + 8000));
}

TEST_F(MidiWriterTest, AGapLongerThanOneDeltaIsBridged) {
    MidiWriter writer(path, state.NotaFreq, {}, MidiPitch::Tempered);
    const std::uint32_t longRest = 0x0FFFFFFF + 5u;
    writer.Rest(longRest);

    writer.Tone(440, 1);
    writer.Tone(440, 0); // nothing
    writer.Close();
    const MidiFile file = ReadMidiFile(path);
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.events.size(), 3u);
    const std::size_t n = file.events.size();
    EXPECT_EQ(file.events[n - 3], On(longRest, 69));
    EXPECT_EQ(file.events[n - 2], Off(longRest + 1, 69));
    EXPECT_EQ(file.events[n - 1], End(longRest + 1));
}

MidiEvent Controller(std::uint8_t number, std::uint8_t value) {
    return {0, 0xB0, {number, value}};
}

// The pitch bend a note carries, as the 14-bit value it stands for.
int BendValue(const MidiEvent& event) {
    return event.data[0] | (event.data[1] << 7);
}

// Tuned (the default): the bend range is set to 2 semitones with RPN 0, and
// every note is preceded, at its own tick, by the bend that brings its key
// to the program's frequency, within a fortieth of a cent.
TEST_F(MidiWriterTest, TunedNotesCarryTheBendToTheProgramsFrequency) {
    MidiWriter writer(path, state.NotaFreq);
    writer.Rest(100);
    for (int n = 1; n <= NoteCount; ++n)
        writer.Tone(state.NotaFreq[n], 400);
    writer.Close();
    const MidiFile file = ReadMidiFile(path);
    ASSERT_TRUE(file.complete);
    ASSERT_GE(file.events.size(), 8u);
    EXPECT_EQ(
        std::vector<MidiEvent>(file.events.begin() + 3, file.events.begin() + 9),
        (std::vector<MidiEvent>{Controller(101, 0), Controller(100, 0), Controller(6, 2),
                                Controller(38, 0), Controller(101, 127), Controller(100, 127)}));
    int n = 0;
    for (std::size_t i = 9; i + 1 < file.events.size(); ++i) {
        const MidiEvent& event = file.events[i];
        if (event.status != 0x90)
            continue;
        ++n;
        const MidiEvent& bend = file.events[i - 1];
        ASSERT_EQ(bend.status, 0xE0) << n;
        EXPECT_EQ(bend.tick, event.tick) << n;
        EXPECT_EQ(event.data[0], n + 56) << n;
        const double sounding =
            440.0 * std::exp2((event.data[0] - 69 + (BendValue(bend) - 8192) / 4096.0) / 12.0);
        EXPECT_NEAR(1200.0 * std::log2(sounding / state.NotaFreq[n]), 0.0, 0.025) << n;
    }
    EXPECT_EQ(n, NoteCount);
    EXPECT_EQ(file.events[10].tick, 100u); // the first bend waits with its note
}

// The table's notes lie up to 8 cents below the tempered keys: 232 Hz for
// the A# of 233.08 Hz is 8.05 cents flat; 440 Hz needs no bend.
TEST_F(MidiWriterTest, BendsOfKnownNotes) {
    EXPECT_EQ(MidiWriter::BendFor(69, 440), 8192);
    EXPECT_EQ(MidiWriter::BendFor(58, 232), 8192 - 330); // -8.054 cents, 40.96 steps a cent
    EXPECT_EQ(MidiWriter::BendFor(60, 10000), 16383);    // beyond the range: its end
    EXPECT_EQ(MidiWriter::BendFor(60, 20), 0);
}

TEST_F(MidiWriterTest, AFileThatCannotBeCreatedIsAFileError) {
    EXPECT_THROW(MidiWriter(temp.File("no-such-folder/out.mid"), state.NotaFreq), EInOutError);
}

// The file is written at Close; a writer that never gets there, because the
// playing failed, must not have emptied or created the target.
TEST_F(MidiWriterTest, AnAbandonedWriterLeavesTheTargetAsItWas) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    {
        MidiWriter abandoned(path, state.NotaFreq);
        abandoned.Tone(440, 400);
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder)); // neither the file nor a temporary

    std::ofstream(path, std::ios::binary) << "the previous export";
    {
        MidiWriter abandoned(path, state.NotaFreq);
        abandoned.Tone(440, 400);
    }
    const std::vector<std::uint8_t> previous = {'t', 'h', 'e', ' ', 'p', 'r', 'e', 'v', 'i', 'o',
                                                'u', 's', ' ', 'e', 'x', 'p', 'o', 'r', 't'};
    EXPECT_EQ(ReadBytes(path), previous);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                            std::filesystem::directory_iterator()),
              1);

    // Closed, it replaces the target whole.
    MidiWriter writer(path, state.NotaFreq, {}, MidiPitch::Tempered);
    writer.Tone(440, 400);
    writer.Close();
    EXPECT_EQ(
        ReadMidiFile(path).events,
        (std::vector<MidiEvent>{Tempo, FourFour, SquareLead, On(0, 69), Off(400, 69), End(400)}));
}

} // namespace
