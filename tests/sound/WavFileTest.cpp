#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>

#include "sound/WavFile.h"
#include "tests/support/FixtureFiles.h"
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

struct BlockCase {
    std::size_t samples;
    std::size_t piece;
    bool labelled;
};

// The blocks change how the bytes reach the file, never which bytes: the
// header, the labels, every sample and the header completed at the close are
// those that libsndfile writes on its own. The writes are one per block, the
// last one's however short, and the header's at the open and at the close.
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
        const std::string expected =
            WrittenStraight(folder.File("straight.wav"), samples, c.piece, used);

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

} // namespace
