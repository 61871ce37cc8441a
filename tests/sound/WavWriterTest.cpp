// SPDX-License-Identifier: GPL-3.0-or-later
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "melody_data/EInOutError.h"
#include "sound/Players.h"
#include "sound/ToneSynthesizer.h"
#include "sound/WavWriter.h"
#include "tests/sound/SampleCounting.h"
#include "tests/sound/StartedState.h"
#include "tests/support/InOutErrors.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Tests that drive a WavWriter with tones and rests and judge it by the file left on disk. ReadWav
// decodes a finished export through libsndfile, so format, length, zero crossings and peaks are
// measured on what a player would read. The failure tests compare the target's bytes and the
// folder's listing before and after an export that fails or is never closed. FileSizeLimit changes
// limits of the whole process, so it is held in a narrow scope around the write it is meant to
// break.
struct WavContent {
    SF_INFO info{};
    std::vector<float> samples;
};

// A file that cannot be opened is recorded as a failure and gives empty samples with zero frames,
// so the caller's own length check fails too instead of the test crashing.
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

// At 44100 Hz the 400 ms note takes samples 0 to 17640. The 10 Hz tone and the rest must both be
// silent and add 2.4 s, or 105840 samples, so the last note starts at 123480. A tone crosses zero
// twice a period: 2 * 440 * 0.4 = 352.
TEST(WavWriterTest, FormatLengthAndContentOfOneNoteAPauseAndARest) {
    const TempFolder folder;
    const std::string path = folder.File("out.wav");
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
    // The square's partials at the synthesizer's level, its ripple beside the
    // edges a little above it, and no sample near the 16-bit format's limit.
    EXPECT_GE(PeakOf(s, 0, 17640), 1.17f * ToneSynthesizer::Level);
    EXPECT_LE(PeakOf(s, 0, 17640), 1.28f * ToneSynthesizer::Level);
}

// 25.6 s at 44100 Hz is 1128960 frames, which is 17640 for each of the 64 notes. The 352 crossings
// a note are those of 440 Hz for 0.4 s, and the tolerance of 2 covers the whole melody, so errors
// may not add up from note to note.
TEST(WavWriterTest, MelodyOfThirteensLastsExactly25Point6Seconds) {
    MelodyState state;
    StartUpIn(state);
    TMelod melody;
    melody.fill(13);
    const TempFolder folder;
    const std::string path = folder.File("melody.wav");
    WavWriter writer(path);
    ToneReset(state);
    PlayMelod(state, melody, writer);
    writer.Close();
    const WavContent wav = ReadWav(path);
    ASSERT_EQ(wav.info.frames, 1128960);
    EXPECT_NEAR(CountZeroCrossings(wav.samples, 0, wav.samples.size()), 64 * 352, 2);
}

TEST(WavWriterTest, AFileThatCannotBeCreatedIsAFileError) {
    const TempFolder folder;
    const std::string path = folder.File("no-such-folder/out.wav");
    // The folder is missing: the path, not the file, does not exist.
    EXPECT_TRUE(
        ThrowsInOutError([&] { WavWriter writer(path); }, 3, "Invalid file name - " + path));
}

// Names without their folder, in a set, so that two listings compare equal whatever order the
// directory is read in.
std::set<std::string> FilesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// A missing file gives nullopt and an empty one gives "", so a target that was wrongly created,
// even with no bytes, differs from no target.
std::optional<std::string> ContentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Two seconds of sound and the close; the first EInOutError, if any.
std::optional<EInOutError> WriteTwoSeconds(const std::string& path) {
    // The writer lives inside the routine, so its destructor has run by the time the error is
    // returned, and callers can list the folder at once. A full export holds 2 * 44100 = 88200
    // frames.
    return InOutErrorOf([&] {
        WavWriter writer(path);
        writer.Tone(440, 1000);
        writer.Tone(880, 1000);
        writer.Close();
    });
}

// A file-size limit stands in for a full disk: the writes fail part way.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t bytes) {
        // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
        // write fail with EFBIG, which the test expects as the error's code.
        previousSignal_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit tight = saved_;
        // The soft limit alone is lowered: an unprivileged process could not raise a lowered hard
        // limit again in the destructor.
        tight.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &tight);
    }
    // The limit is lifted before the signal's old handling returns, so no write can meet the tight
    // limit with the fatal default in force.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousSignal_);
    }

  private:
    rlimit saved_{};
    void (*previousSignal_)(int) = SIG_DFL;
};

TEST(WavWriterTest, AFailedOrAbandonedWriteLeavesTheTargetAsItWas) {
    for (const bool existed : {true, false}) {
        SCOPED_TRACE(existed ? "target existed" : "no target");
        const TempFolder temp;
        const std::string folder = temp.Path().string();
        const std::string path = folder + "/out.wav";
        if (existed)
            std::ofstream(path, std::ios::binary) << "the previous export";
        const std::optional<std::string> before = ContentOf(path);
        const std::set<std::string> filesBefore = FilesIn(folder);

        std::optional<EInOutError> error;
        {
            // Two seconds of 16-bit mono need 176400 bytes of samples, far over 10000. The block
            // ends the limit before the checks and the second export.
            FileSizeLimit limit(10000);
            error = WriteTwoSeconds(path);
        }
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->Code(), EFBIG);
        EXPECT_EQ(error->FileName(), path);
        EXPECT_EQ(ContentOf(path), before);
        EXPECT_EQ(FilesIn(folder), filesBefore); // no temporary left behind

        {
            // Destroyed without Close, the writer must drop what it has written and leave the
            // target alone.
            WavWriter abandoned(path);
            abandoned.Tone(440, 1000);
        }
        EXPECT_EQ(ContentOf(path), before);
        EXPECT_EQ(FilesIn(folder), filesBefore);
    }
}

// Guards for writing through a temporary: the result is the file an ordinary
// open and write would leave, in mode, through a link, and on a device.
TEST(WavWriterTest, TheExportIsTheFileAnOrdinaryWriteWouldLeave) {
    const TempFolder temp;
    const std::string folder = temp.Path().string();
    // The usual creation mode 0666 under mask 027 gives 0640. The mask belongs to the process, so
    // it is put back before any check can leave the test.
    const mode_t savedMask = ::umask(027);
    const std::optional<EInOutError> fresh = WriteTwoSeconds(folder + "/new.wav");
    ::umask(savedMask);
    EXPECT_FALSE(fresh.has_value());
    struct stat info {};
    ASSERT_EQ(::stat((folder + "/new.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadWav(folder + "/new.wav").info.frames, 88200);

    // A replaced file keeps its mode; a link stays and its file is replaced.
    std::ofstream(folder + "/kept.wav") << "old";
    // 0604 differs from the 0644 that a new file gets under the common mask 022, so a replacement
    // that lost the old mode would show.
    ASSERT_EQ(::chmod((folder + "/kept.wav").c_str(), 0604), 0);
    ASSERT_EQ(::symlink("kept.wav", (folder + "/link.wav").c_str()), 0);
    EXPECT_FALSE(WriteTwoSeconds(folder + "/link.wav").has_value());
    struct stat link {};
    // lstat looks at the link itself and stat follows it: together they show that the link
    // survived and that its target holds the new export.
    ASSERT_EQ(::lstat((folder + "/link.wav").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    ASSERT_EQ(::stat((folder + "/kept.wav").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0604u);
    EXPECT_EQ(ReadWav(folder + "/kept.wav").info.frames, 88200);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"new.wav", "kept.wav", "link.wav"}));

    // A device is written, not replaced.
    EXPECT_FALSE(WriteTwoSeconds("/dev/null").has_value());
    struct stat device {};
    ASSERT_EQ(::stat("/dev/null", &device), 0);
    EXPECT_TRUE(S_ISCHR(device.st_mode));
}

} // namespace
