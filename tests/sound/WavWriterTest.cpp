#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "EInOutError.h"
#include "Players.h"
#include "SampleCounting.h"
#include "StartedState.h"
#include "WavWriter.h"

namespace {

struct WavContent {
    SF_INFO info{};
    std::vector<float> samples;
};

WavContent ReadWav(const std::string& path) {
    WavContent content;
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &content.info);
    if (file == nullptr) {
        ADD_FAILURE() << "cannot read " << path;
        return content;
    }
    content.samples.resize(static_cast<std::size_t>(content.info.frames));
    EXPECT_EQ(sf_readf_float(file, content.samples.data(), content.info.frames),
              content.info.frames);
    sf_close(file);
    return content;
}

TEST(WavWriterTest, FormatLengthAndContentOfOneNoteAPauseAndARest) {
    const std::string path = MakeTempFolder() + "/out.wav";
    WavWriter writer(path);
    writer.Tone(440, 400);
    writer.Tone(10, 2000);
    writer.Rest(400);
    writer.Tone(880, 800);
    writer.Close();

    const WavContent wav = ReadWav(path);
    EXPECT_EQ(wav.info.samplerate, 44100);
    EXPECT_EQ(wav.info.channels, 1);
    EXPECT_EQ(wav.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    ASSERT_EQ(wav.info.frames, 44100 * 36 / 10); // 3.6 s to the sample
    const std::vector<float>& s = wav.samples;
    EXPECT_NEAR(CountZeroCrossings(s, 0, 17640), 352, 2);
    EXPECT_EQ(PeakOf(s, 17640, 17640 + 105840), 0.0f);
    EXPECT_NEAR(CountZeroCrossings(s, 123480, s.size()), 2 * 0.8 * 880, 2);
    EXPECT_NEAR(PeakOf(s, 0, 17640), 0.25f, 0.01f);
}

TEST(WavWriterTest, MelodyOfThirteensLastsExactly25Point6Seconds) {
    MelodyState state;
    StartUpIn(state);
    TMelod melody;
    melody.fill(13);
    const std::string path = MakeTempFolder() + "/melody.wav";
    WavWriter writer(path);
    ToneReset(state);
    PlayMelod(state, melody, writer);
    writer.Close();
    const WavContent wav = ReadWav(path);
    ASSERT_EQ(wav.info.frames, 1128960);
    EXPECT_NEAR(CountZeroCrossings(wav.samples, 0, wav.samples.size()), 64 * 352, 2);
}

TEST(WavWriterTest, AFileThatCannotBeCreatedIsAFileError) {
    const std::string path = MakeTempFolder() + "/no-such-folder/out.wav";
    try {
        WavWriter writer(path);
        FAIL() << "no error";
    } catch (const EInOutError& error) {
        // The folder is missing: the path, not the file, does not exist.
        EXPECT_EQ(error.Code(), 3);
        EXPECT_EQ(std::string(error.what()), "Invalid file name - " + path);
    }
}

} // namespace
