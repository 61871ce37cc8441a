// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "sound/WavFile.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Samples that no two pieces share: a rising tone under a slow swell.
std::vector<float> SamplesOf(std::size_t count) {
    std::vector<float> samples(count);
    for (std::size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / 44100.0;
        samples[i] =
            static_cast<float>(0.6 * std::sin(t * 0.7) * std::sin(6.283 * (200.0 + 50.0 * t) * t));
    }
    return samples;
}

// How the samples are handed over: in pieces of this size.
void WritePieces(const std::vector<float>& samples, std::size_t piece, const auto& write) {
    for (std::size_t at = 0; at < samples.size(); at += piece)
        write(samples.data() + at, std::min(piece, samples.size() - at));
}

// The file libsndfile writes straight to a descriptor of its own, in the
// pieces it is given: what the WAV exports wrote before they gathered blocks.
std::string WrittenStraight(const std::string& path, const std::vector<float>& samples,
                            std::size_t piece, const ExportLabels& labels) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_TRUE);
    if (file == nullptr) {
        ADD_FAILURE() << "libsndfile cannot write " << path;
        return "";
    }
    for (const auto& [type, text] :
         {std::pair{SF_STR_TITLE, &labels.title}, std::pair{SF_STR_COMMENT, &labels.comment},
          std::pair{SF_STR_SOFTWARE, &labels.software}}) {
        if (!text->empty()) {
            EXPECT_EQ(sf_set_string(file, type, text->c_str()), 0);
        }
    }
    WritePieces(samples, piece, [&](const float* s, std::size_t n) {
        EXPECT_EQ(sf_write_float(file, s, static_cast<sf_count_t>(n)), static_cast<sf_count_t>(n));
    });
    EXPECT_EQ(sf_close(file), 0);
    return ReadBytes(path);
}

// The RIFF chunk's size as a file says it, bytes 4..7, little-endian.
std::uint32_t RiffSize(const std::string& bytes) {
    std::uint32_t size = 0;
    for (int i = 7; i >= 4; --i)
        size = size << 8 | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return size;
}

// What libsndfile writes itself, with the RIFF size that it leaves short in
// a file of labels and no sample put right, as WavFile puts it right.
std::string WithRiffSizeOfItsLength(std::string bytes) {
    const auto size = static_cast<std::uint32_t>(bytes.size() - 8);
    for (int i = 0; i < 4; ++i)
        bytes[static_cast<std::size_t>(4 + i)] = static_cast<char>(size >> (8 * i));
    return bytes;
}

struct BlockCase {
    std::size_t samples;
    std::size_t piece;
    bool labelled;
};

// The blocks change how the bytes reach the file, never which bytes: the
// header, the labels, every sample and the header completed at the close are
// those that libsndfile writes on its own, but for the RIFF size of a file of
// labels without samples. The writes are one per block, the last one's
// however short, and the header's at the open and at the close.
TEST(WavFileTest, WrittenInBlocksTheFileIsTheOneLibsndfileWritesItself) {
    const BlockCase cases[] = {
        {0, 441, false},        {0, 441, true},          {1000, 441, true},
        {32768, 441, false},    {32768 - 74, 441, true}, {32768 + 1, 32769, true},
        {300000, 300000, true}, {1000000, 441, true},    {1000000, 4096, false},
    };
    const ExportLabels labels{"Мелодия из списка 2", "MinStat 3", "VarnelKompozitor 1.0"};
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " samples in pieces of " +
                     std::to_string(c.piece) + (c.labelled ? ", labelled" : ""));
        const ExportLabels& used = c.labelled ? labels : ExportLabels{};
        const std::vector<float> samples = SamplesOf(c.samples);
        const TempFolder folder;
        const std::string straight =
            WrittenStraight(folder.File("straight.wav"), samples, c.piece, used);
        const std::string expected = WithRiffSizeOfItsLength(straight);
        // Only the labelled file of no sample is the one libsndfile gets wrong.
        EXPECT_EQ(straight == expected, c.samples > 0 || !c.labelled);

        WavFile wav(folder.File("blocks.wav"), used);
        WritePieces(samples, c.piece, [&](const float* s, std::size_t n) { wav.Write(s, n); });
        wav.Close();
        const std::string written = ReadBytes(folder.File("blocks.wav"));
        EXPECT_EQ(written.size(), expected.size());
        EXPECT_TRUE(written == expected);
        const std::size_t blocks = (written.size() + WavFile::BlockBytes - 1) / WavFile::BlockBytes;
        EXPECT_LE(wav.WriteCalls(), blocks + 3);
        EXPECT_GE(wav.WriteCalls(), blocks);
    }
}

// Python's own wave module, a reader of WAV that is none of ours, takes every
// file: with and without labels, of no sample, of one, of an odd and an even
// count; the RIFF size is always the file's length less 8.
TEST(WavFileTest, AnotherReaderTakesEveryFileAndItsRiffSizeIsItsLength) {
    const ExportLabels labels{"Мелодия 0 из списка", "", "VarnelKompozitor 1.0.1"};
    const ExportLabels odd{"БЭСМ-4, мелодии 1–4", "последовательность 1", "V"};
    struct Case {
        std::size_t samples;
        const ExportLabels* labels;
    } const cases[] = {{0, nullptr}, {0, &labels}, {0, &odd},
                       {1, &labels}, {441, &odd},  {44100, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " samples" + (c.labels ? ", labelled" : ""));
        const TempFolder folder;
        const std::string path = folder.File("out.wav");
        WavFile wav(path, c.labels != nullptr ? *c.labels : ExportLabels{});
        const std::vector<float> samples = SamplesOf(c.samples);
        if (!samples.empty())
            wav.Write(samples.data(), samples.size());
        wav.Close();
        const std::string bytes = ReadBytes(path);
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(RiffSize(bytes), bytes.size() - 8);
        const VarnelResult read = RunProgram(
            VARNEL_PYTHON3,
            "-c 'import sys, wave\n"
            "w = wave.open(sys.argv[1])\n"
            "print(w.getnchannels(), w.getsampwidth(), w.getframerate(), w.getnframes())' " +
                path);
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, "1 2 44100 " + std::to_string(c.samples) + "\n") << read.err;
    }
}

} // namespace
