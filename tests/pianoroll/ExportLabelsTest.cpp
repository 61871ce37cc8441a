// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "sound/MidiWriter.h"
#include "sound/Players.h"
#include "sound/WavWriter.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MidiFileReader.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Writes one short performance through MidiWriter and WavWriter, with and without labels, and
// checks that the labels can be read back while the music stays the same. Perform sends identical
// requests to either writer, and LabelCases pairs each set of labels with the texts a MIDI file
// should carry. In each test a file written without labels is the reference. A writer is closed
// before its file is read back.
std::vector<std::uint8_t> Bytes(const std::string& path) {
    const std::string text = ReadBytes(path);
    return {text.begin(), text.end()};
}

// The same requests for every file: a note, the separator, a rest, a note.
void Perform(ToneOutput& output) {
    output.Tone(440, 400);
    output.Tone(SeparatorFrequencyHz, SeparatorDurationMs);
    output.Rest(400);
    output.Tone(880, 800);
}

struct LabelCase {
    // Title, comment and software, in that order. A WAV file keeps the three apart, while a MIDI
    // file has the title as its track name and the other two joined in one text.
    ExportLabels labels;
    std::string trackName; // "" for none
    std::string text;      // "" for none
};

// The cases cover both parts of the text, each part alone, and neither: "; " appears only between
// two parts that are both there. Each case sets at least one label, which the search for the LIST
// chunk in the WAV test relies on.
const LabelCase LabelCases[] = {
    {{"Новая мелодия", "последовательность 2, MinStat 3, № max 1 2 1 1 1 1 1",
      "VarnelKompozitor 1.0.1"},
     "Новая мелодия",
     "последовательность 2, MinStat 3, № max 1 2 1 1 1 1 1; VarnelKompozitor 1.0.1"},
    {{"Исходная мелодия 3", "", "VarnelKompozitor 1.0.1"},
     "Исходная мелодия 3",
     "VarnelKompozitor 1.0.1"},
    {{"", "a comment", ""}, "", "a comment"},
    {{"БЭСМ-4, мелодии 1–4", "", ""}, "БЭСМ-4, мелодии 1–4", ""},
};

class ExportLabelsTest : public ::testing::Test {
  protected:
    // The table is all zeros in a fresh state, so it must be built before a MidiWriter is given
    // it.
    void SetUp() override { BuildNotaFreq(state); }
    MelodyState state;
    TempFolder folder;
};

// The labels open the track at tick 0; after them the track is byte for byte
// the one written without labels.
TEST_F(ExportLabelsTest, MidiTrackNameAndTextComeFirstAndTheNotesStayAsTheyWere) {
    MidiWriter plain(folder.File("plain.mid"), state.NotaFreq);
    Perform(plain);
    plain.Close();
    const MidiFile unlabelled = ReadMidi(Bytes(folder.File("plain.mid")));
    ASSERT_TRUE(unlabelled.complete);

    for (const LabelCase& c : LabelCases) {
        SCOPED_TRACE(c.trackName + " / " + c.text);
        // Each case writes to the same name, so the new file must fully replace the one from the
        // case before.
        MidiWriter writer(folder.File("labelled.mid"), state.NotaFreq, c.labels);
        Perform(writer);
        writer.Close();
        const MidiFile file = ReadMidi(Bytes(folder.File("labelled.mid")));
        ASSERT_TRUE(file.complete);
        EXPECT_EQ(file.format, 0);
        EXPECT_EQ(file.division, unlabelled.division);

        // The meta events' types that the labels add, in the order they come.
        std::vector<std::uint8_t> labelTypes;
        if (!c.trackName.empty())
            labelTypes.push_back(0x03);
        if (!c.text.empty())
            labelTypes.push_back(0x01);
        std::vector<MidiEvent> labels;
        // Only the type is filled in, which is all the loop below needs; the text itself is
        // compared through MetaText.
        for (std::uint8_t type : labelTypes)
            labels.push_back(MidiEvent{0, 0xFF, std::vector<std::uint8_t>(1, type)});
        // Stops the test on a wrong count, because the indexing and the iterator arithmetic below
        // need at least this many events.
        ASSERT_EQ(file.events.size(), unlabelled.events.size() + labels.size());
        for (std::size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(file.events[i].tick, 0u);
            EXPECT_EQ(file.events[i].status, 0xFF);
            const std::uint8_t type = labels[i].data[0];
            EXPECT_EQ(MetaText(file.events[i], type), type == 0x03 ? c.trackName : c.text);
        }
        EXPECT_EQ(std::vector<MidiEvent>(file.events.begin() + labels.size(), file.events.end()),
                  unlabelled.events);
        // The bytes after the labels: the tempo, the program, the notes, the end.
        ASSERT_GE(file.track.size(), unlabelled.track.size());
        // Compared from the back, since the labels in front differ in length from case to case.
        // The size check above keeps the start of the range inside the track.
        EXPECT_TRUE(std::equal(unlabelled.track.begin(), unlabelled.track.end(),
                               file.track.end() - unlabelled.track.size()));
    }
}

TEST_F(ExportLabelsTest, NoLabelsNoMetaEvents) {
    MidiWriter plain(folder.File("plain.mid"), state.NotaFreq);
    // Passing labels that are all empty must give the same bytes as passing none. Both writers are
    // open at once, each on its own file.
    MidiWriter empty(folder.File("empty.mid"), state.NotaFreq, ExportLabels{});
    Perform(plain);
    Perform(empty);
    plain.Close();
    empty.Close();
    EXPECT_EQ(Bytes(folder.File("empty.mid")), Bytes(folder.File("plain.mid")));
}

struct WavRead {
    // Zeroed because sf_open expects a format of 0 when it opens a file for reading, and then
    // fills in the rest.
    SF_INFO info{};
    std::vector<short> samples;
    std::string title, comment, software;
};

WavRead ReadWav(const std::string& path) {
    WavRead wav;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wav.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return wav;
    }
    // One short per frame is room for one channel only: sf_readf_short writes frames times
    // channels values.
    wav.samples.resize(static_cast<std::size_t>(wav.info.frames));
    EXPECT_EQ(sf_readf_short(file, wav.samples.data(), wav.info.frames), wav.info.frames);
    for (const auto& [type, text] :
         {std::pair{SF_STR_TITLE, &wav.title}, std::pair{SF_STR_COMMENT, &wav.comment},
          std::pair{SF_STR_SOFTWARE, &wav.software}}) {
        // Null when the file has no such string. The text belongs to the open file, so it is
        // copied before sf_close.
        const char* value = sf_get_string(file, type);
        *text = value != nullptr ? value : "";
    }
    sf_close(file);
    return wav;
}

// libsndfile keeps the labels in the LIST INFO chunk and gives them back; the
// samples are exactly those of the file written without them.
TEST_F(ExportLabelsTest, WavInfoChunkReadsBackAndTheSamplesStayAsTheyWere) {
    WavWriter plain(folder.File("plain.wav"));
    Perform(plain);
    plain.Close();
    const WavRead unlabelled = ReadWav(folder.File("plain.wav"));
    // 158760 frames, or 3.6 seconds. Checking the length here means that the later comparisons are
    // not made between empty sample lists.
    ASSERT_EQ(unlabelled.info.frames, 44100 * 36 / 10);
    EXPECT_EQ(unlabelled.title, "");
    EXPECT_EQ(unlabelled.software, "");

    for (const LabelCase& c : LabelCases) {
        SCOPED_TRACE(c.labels.title);
        WavWriter writer(folder.File("labelled.wav"), c.labels);
        Perform(writer);
        writer.Close();
        const WavRead wav = ReadWav(folder.File("labelled.wav"));
        EXPECT_EQ(wav.title, c.labels.title);
        EXPECT_EQ(wav.comment, c.labels.comment);
        // libsndfile adds its own name and version after ours.
        EXPECT_EQ(wav.software.substr(0, c.labels.software.size()), c.labels.software);
        // With an empty software label the prefix check above passes whatever the file holds; this
        // one makes sure that the library's own name is not there alone.
        EXPECT_EQ(wav.software.empty(), c.labels.software.empty());
        EXPECT_EQ(wav.info.format, unlabelled.info.format);
        EXPECT_EQ(wav.info.samplerate, 44100);
        EXPECT_EQ(wav.samples, unlabelled.samples);
        const std::string bytes = ReadBytes(folder.File("labelled.wav"));
        EXPECT_NE(bytes.find("LIST"), std::string::npos);
        EXPECT_NE(bytes.find("INFO"), std::string::npos);
        // The data chunk itself is the unlabelled file's, byte for byte.
        const std::string plainBytes = ReadBytes(folder.File("plain.wav"));
        // Finds the first place with these four letters, so a label that contains "data" could be
        // taken for the chunk.
        const std::size_t data = bytes.find("data");
        const std::size_t plainData = plainBytes.find("data");
        ASSERT_NE(data, std::string::npos);
        ASSERT_NE(plainData, std::string::npos);
        // The chunk's 4-byte name and 4-byte length, then two bytes for each frame of 16-bit mono:
        // 8 + 2 * 158760 = 317528.
        const std::size_t size = 8 + 2 * static_cast<std::size_t>(unlabelled.info.frames);
        EXPECT_EQ(bytes.substr(data, size), plainBytes.substr(plainData, size));
    }
}

} // namespace
