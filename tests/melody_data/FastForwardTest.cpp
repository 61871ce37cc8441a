// SPDX-License-Identifier: GPL-3.0-or-later
// Passing over the start of a long list by counting its stretches on several
// threads at once: it gives exactly what reading the list integer by integer
// gives, whatever lies where the stretches meet, and it does pass over most
// of a plain list. The stretches are made small here, so that lists of a few
// hundred kilobytes are cut as the program cuts lists of a hundred megabytes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "list_scan/ListStretches.h"
#include "melody_data/HeldFileWait.h"
#include "melody_data/TextFile.h"
#include "tests/melody_data/GroupScannerNames.h"
#include "tests/melody_data/HandEditedList.h"
#include "tests/melody_data/ReadBackModel.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

constexpr std::size_t Line = 2 + 3 * MelodyLength; // CR LF and 64 fields of width 3

// Note p of melody k of PlainList: 1 to 60, as appended.
int PlainNote(int k, int p) {
    return 1 + (k * 7 + p * 5) % 60;
}

std::string PlainList(int melodies) {
    std::string bytes;
    for (int k = 1; k <= melodies; ++k) {
        bytes += "\r\n";
        for (int p = 1; p <= MelodyLength; ++p) {
            std::string digits = std::to_string(PlainNote(k, p));
            bytes += std::string(3 - digits.size(), ' ') + digits;
        }
    }
    return bytes;
}

// A list as appended with the oddities of hand-edited lists sprinkled in.
std::string OddList(std::mt19937& random, int melodies, double oddRate) {
    static const std::vector<std::string> odd = {
        "-5",         "+7",         "$1F",       "0x10",        "0000000012", "123456789",
        "1234567890", "\r",         "\t",        "\x1A",        "12a",        "999999999",
        "\r\n\r\n",   "          ", "000000000", "-2147483648", "7\x01"};
    return HandEditedList(random, melodies, oddRate, odd);
}

TextFile::FastForwardSettings SmallStretches(int threads, std::int64_t lastStretch) {
    TextFile::FastForwardSettings settings;
    settings.fromBytes = 0;
    settings.threads = threads;
    settings.lastStretch = lastStretch;
    return settings;
}

// 2500 plain melodies, and where a list of them is cut for `threads`
// threads with a last stretch of a page, with the settings that cut it so.
struct CutPlainList {
    static constexpr int Melodies = 2500;
    explicit CutPlainList(int threads)
        : bytes(PlainList(Melodies)), settings(SmallStretches(threads, 4096)),
          bounds(StretchBounds(static_cast<std::int64_t>(bytes.size()), threads, 4096)) {}
    std::string bytes;
    TextFile::FastForwardSettings settings;
    std::vector<std::int64_t> bounds; // threads stretches of one size, then the last
};

// Opens the list, passes over its start as settings say, and returns the
// groups passed with the melody read right after them in next, as far as
// it reads.
std::int64_t FastForwardThenRead(const TextFile::FastForwardSettings& settings,
                                 std::int64_t maxGroups, TMelod& next) {
    TextFile file;
    file.Assign(OutputFileName);
    file.UseFastForward(settings);
    file.Reset();
    const std::int64_t passed = file.FastForwardGroups(maxGroups, MelodyLength);
    try {
        file.ReadIntegers(&next[1], MelodyLength);
    } catch (const EInOutError&) {
    }
    file.Abandon();
    return passed;
}

TEST(FastForward, PassesMostOfAPlainListAndStopsAtAGroup) {
    TempWorkDir dir;
    const int melodies = 3000;
    WriteBytes(OutputFileName, PlainList(melodies));
    struct Case {
        std::int64_t maxGroups;
        // Groups passed, at least and fewer than maxGroups. Short of the end
        // a stretch boundary before the group asked for is needed: one
        // thread cuts the list only shortly before its end.
        std::int64_t atLeast;
        std::int64_t atLeastWithOneThread;
    };
    const Case cases[] = {{INT64_MAX, melodies - 100, melodies - 100},
                          {melodies + 5, melodies - 100, melodies - 100},
                          {1000, 500, 0},
                          {2, 0, 0},
                          {1, 0, 0}};
    for (int threads : {1, 2, 3}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(threads) + " threads, at most " +
                         std::to_string(c.maxGroups));
            TMelod next{};
            const std::int64_t passed =
                FastForwardThenRead(SmallStretches(threads, 4096), c.maxGroups, next);
            EXPECT_GE(passed, threads == 1 ? c.atLeastWithOneThread : c.atLeast);
            EXPECT_LT(passed, std::max<std::int64_t>(c.maxGroups, 1));
            for (int p = 1; p <= MelodyLength; ++p)
                ASSERT_EQ(next[p], PlainNote(static_cast<int>(passed) + 1, p)) << "note " << p;
        }
    }
}

TEST(FastForward, OnlyALongFileNotYetReadWithItsRealReads) {
    TempWorkDir dir;
    WriteBytes(OutputFileName, PlainList(3000));
    TMelod next{};
    // The program's own settings: the list is far too short.
    EXPECT_EQ(FastForwardThenRead(TextFile::FastForwardSettings{}, INT64_MAX, next), 0);
    EXPECT_EQ(next[1], PlainNote(1, 1));

    TextFile file;
    file.Assign(OutputFileName);
    file.UseFastForward(SmallStretches(2, 4096));
    file.Reset();
    (void)file.ReadInteger();
    EXPECT_EQ(file.FastForwardGroups(INT64_MAX, MelodyLength), 0) << "after a read";
    file.Close();

    TextFileTestSeams().read = [](int fd, void* to, std::size_t count) {
        return ::read(fd, to, count);
    };
    EXPECT_EQ(FastForwardThenRead(SmallStretches(2, 4096), INT64_MAX, next), 0)
        << "while a test stands in for the reads";
    TextFileTestSeams().read = nullptr;
}

class FastForwardReads : public testing::TestWithParam<GroupScanner> {
  protected:
    void SetUp() override {
        if (!CanRunGroupScanner(GetParam()))
            GTEST_SKIP() << "this processor cannot run " << GroupScannerName(GetParam());
        before_.fill(-3);
    }

    testing::AssertionResult SameAsIntegerByInteger(const TextFile::FastForwardSettings& settings,
                                                    const std::vector<int>& asked) {
        for (int n : asked) {
            const ReadBackOutcome expected = ReadIntegerByInteger(n, before_);
            const ReadBackOutcome actual = ReadWithTheRoutine(n, before_, GetParam(), &settings);
            if (!(actual == expected))
                return testing::AssertionFailure()
                       << "melody " << n << ": nomer " << actual.nomer << " against "
                       << expected.nomer << ", error " << actual.errorCode << " against "
                       << expected.errorCode << ", first note " << actual.melody[1] << " against "
                       << expected.melody[1];
        }
        return testing::AssertionSuccess();
    }

    TempWorkDir dir_;
    TMelod before_{};
};

TEST_P(FastForwardReads, HandEditedListsReadAsIntegerByInteger) {
    std::mt19937 random(20261223);
    const double rates[] = {0.0, 0.0, 0.00001, 0.0001, 0.001};
    const int threadCounts[] = {1, 2, 3, 5};
    const std::int64_t lastStretches[] = {64, 4096, 20000};
    for (int round = 0; round < 30; ++round) {
        const int melodies = 200 + static_cast<int>(random() % 2800);
        WriteBytes(OutputFileName, OddList(random, melodies, rates[round % 5]));
        std::uniform_int_distribution<int> any(-1, melodies + 2);
        const auto settings =
            SmallStretches(threadCounts[round % 4], lastStretches[(round / 4) % 3]);
        EXPECT_TRUE(SameAsIntegerByInteger(
            settings, {any(random), any(random), melodies, melodies + 1, -1, 3, 0}))
            << "round " << round << ", " << melodies << " melodies";
    }
}

// Where two stretches meet: a token across the edge, short or too long, a
// byte 26 or a byte that is no separator beside it, blanks across it.
TEST_P(FastForwardReads, WhatLiesWhereStretchesMeetReadsAsIntegerByInteger) {
    const CutPlainList list(3);
    const int melodies = CutPlainList::Melodies;
    const std::string& plain = list.bytes;
    const auto& settings = list.settings;
    const std::vector<std::int64_t>& bounds = list.bounds;
    ASSERT_EQ(bounds.size(), 5u);

    struct Edit {
        const char* name;
        std::size_t before; // bytes replaced before the edge
        std::string bytes;  // what replaces them, from that many bytes before the edge
    };
    std::vector<Edit> edits;
    for (auto [t, d] : std::vector<std::pair<int, int>>{
             {1, 1}, {3, 3}, {4, 5}, {5, 4}, {5, 5}, {9, 1}, {1, 9}, {0, 3}, {3, 0}, {8, 8}})
        edits.push_back(
            {"a token across the edge", static_cast<std::size_t>(t) + 1,
             std::string(" ").append(static_cast<std::size_t>(t + d), '7').append(" ")});
    for (std::size_t at : {1, 0})
        for (const char* byte : {"\x1A", "x"})
            edits.push_back({"a byte beside the edge", at, std::string(byte)});
    edits.push_back({"blanks across the edge", 1500, std::string(3000, ' ')});
    edits.push_back({"a line of its own across the edge", 3, "\r\n5\r\n"});

    for (std::size_t edge = 1; edge + 1 < bounds.size(); ++edge) {
        for (const Edit& edit : edits) {
            std::string bytes = plain;
            const std::size_t at = static_cast<std::size_t>(bounds[edge]) - edit.before;
            bytes.replace(at, edit.bytes.size(), edit.bytes);
            ASSERT_EQ(bytes.size(), plain.size());
            WriteBytes(OutputFileName, bytes);
            const int near = static_cast<int>(at / Line) + 1;
            EXPECT_TRUE(SameAsIntegerByInteger(
                settings, {-1, melodies, melodies + 1, near - 1, near, near + 1, near + 2}))
                << edit.name << " \"" << edit.bytes.substr(0, 20) << "\" at edge " << edge;
        }
    }
}

// A melody that fails to read keeps the notes after the failing one from
// the melody before it: that one must have been read, not passed over, even
// where the stretches would let reading take up just before the melody
// asked. Here a stretch ends in blanks after a few melodies' worth of
// tokens, and the token after the blanks fails; as many tokens are kept as
// put that token in the melody after the place reading takes up at, or not.
TEST_P(FastForwardReads, TheMelodyBeforeAFailingOneIsRead) {
    const CutPlainList list(2);
    const std::string& plain = list.bytes;
    const auto& settings = list.settings;
    const std::vector<std::int64_t>& bounds = list.bounds;
    ASSERT_EQ(bounds.size(), 4u);
    const auto from = static_cast<std::size_t>(bounds[1]), to = static_cast<std::size_t>(bounds[2]);
    int takenUp = 0;
    for (std::size_t kept = 200; kept < 1000; kept += 5) {
        std::string bytes = plain;
        bytes.replace(from + kept, to - from - kept, std::string(to - from - kept, ' '));
        bytes[to] = 'x';
        WriteBytes(OutputFileName, bytes);
        TMelod next{};
        const std::int64_t passed = FastForwardThenRead(settings, INT64_MAX, next);
        const int at = static_cast<int>(passed);
        takenUp += passed > 0 ? 1 : 0;
        EXPECT_TRUE(SameAsIntegerByInteger(settings, {at, at + 1, at + 2, -1}))
            << kept << " bytes kept";
    }
    // Reading took up in the stretch wherever two groups fit after it.
    EXPECT_GE(takenUp, 100);
}

// A stretch of blanks with a few tokens: the group after them starts past
// its end, where the bytes have not been looked at, so reading cannot take
// up in it.
TEST_P(FastForwardReads, AStretchWithFewTokensIsNotTakenUpIn) {
    const CutPlainList list(3);
    const int melodies = CutPlainList::Melodies;
    std::string bytes = list.bytes;
    const std::vector<std::int64_t>& bounds = list.bounds;
    ASSERT_EQ(bounds.size(), 5u);
    const auto from = static_cast<std::size_t>(bounds[1]), to = static_cast<std::size_t>(bounds[2]);
    bytes.replace(from, to - from, std::string(to - from, ' '));
    bytes.replace(from + 10, 20, " 1 2 3 4 5 6 7 8 9 1");
    for (const char* after : {"x ", "7 ", "\x1A"}) {
        bytes.replace(to, 2, after);
        WriteBytes(OutputFileName, bytes);
        EXPECT_TRUE(SameAsIntegerByInteger(list.settings,
                                           {-1, melodies, static_cast<int>(from / Line) + 2}))
            << "\"" << after << "\" after the blanks";
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, FastForwardReads,
                         testing::Values(GroupScanner::Portable, GroupScanner::Avx2),
                         [](const testing::TestParamInfo<GroupScanner>& info) {
                             return std::string(GroupScannerName(info.param));
                         });

TEST(StretchBounds, CutOnPagesWithAShortLastStretch) {
    EXPECT_EQ(StretchBounds(100000, 2, 4096), (std::vector<std::int64_t>{0, 45056, 94208, 100000}));
    // 4 MiB a stretch, the one before the last taking what is left over.
    const std::vector<std::int64_t> cut = StretchBounds(194000000, 4, 65536);
    ASSERT_EQ(cut.size(), 48u);
    for (std::size_t i = 0; i < 46; ++i)
        EXPECT_EQ(cut[i], static_cast<std::int64_t>(i) << 22);
    EXPECT_EQ(cut[46], 193933312);
    EXPECT_EQ(cut[47], 194000000);
    // Too short for stretches of a page each.
    EXPECT_TRUE(StretchBounds(10000, 4, 4096).empty());
    EXPECT_TRUE(StretchBounds(100000, 0, 4096).empty());
}

} // namespace
