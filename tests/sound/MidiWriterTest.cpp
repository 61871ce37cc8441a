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
const MidiEvent Tempo{0, 0xFF, {0x51, 0x0F, 0x42, 0x40}}; // 1,000,000 us a quarter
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

TEST_F(MidiWriterTest, NotesRestsAndTheSeparatorReadBackAsWritten) {
    MidiWriter writer(path, state.NotaFreq);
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
    EXPECT_EQ(file.division, 1000);
    EXPECT_TRUE(file.complete);
    EXPECT_EQ(file.events,
              (std::vector<MidiEvent>{Tempo, SquareLead, On(100, 69), Off(500, 69), On(2500, 57),
                                      Off(3300, 57), On(3300, 116), Off(4900, 116), End(5200)}));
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
    MidiWriter writer(path, state.NotaFreq);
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
    MidiWriter writer(path, state.NotaFreq);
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
    MidiWriter writer(path, state.NotaFreq);
    writer.Tone(440, 400);
    writer.Close();
    EXPECT_EQ(ReadMidiFile(path).events,
              (std::vector<MidiEvent>{Tempo, SquareLead, On(0, 69), Off(400, 69), End(400)}));
}

} // namespace
