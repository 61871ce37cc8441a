// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back where the scanners of plain groups decide what they pass: a
// group's start at every offset of a 64-byte block and of the four-block
// step, the edge of the read buffer, a byte 26, a run of ten digits or more
// across a block's edge, bytes that are not plain, and a short last group.
// Every case must give exactly what reading integer by integer gives, with
// either scanner. The scanners themselves are held to what their header
// promises by a byte-by-byte account of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "list_scan/PlainGroupScan.h"
#include "melody_data/TextFile.h"
#include "tests/melody_data/GroupScannerNames.h"
#include "tests/melody_data/ParamNames.h"
#include "tests/melody_data/ReadBackModel.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

constexpr std::size_t Line = 2 + 3 * MelodyLength; // CR LF and 64 fields of width 3
constexpr std::size_t Buffer = TextFile::ReadBufferSize;

// `melodies` melodies as they are appended (notes 1..99, so that no run of
// four digits sends a scanner the slow way), after `lead` blanks.
std::string AppendedList(int melodies, std::size_t lead = 0, unsigned seed = 1) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> note(1, 99);
    std::string bytes(lead, ' ');
    bytes.reserve(lead + Line * static_cast<std::size_t>(melodies));
    for (int k = 0; k < melodies; ++k) {
        bytes += "\r\n";
        for (int p = 0; p < MelodyLength; ++p) {
            std::string digits = std::to_string(note(random));
            bytes += std::string(3 - digits.size(), ' ') + digits;
        }
    }
    return bytes;
}

// The melodies whose lines hold byte `at` of a list made by AppendedList,
// and the ones on either side: where reading has to stop or go on.
std::vector<int> AroundByte(std::size_t at, std::size_t lead, int melodies) {
    int k = at < lead ? 1 : static_cast<int>((at - lead) / Line) + 1;
    std::vector<int> asked;
    for (int n : {k - 1, k, k + 1, k + 2})
        if (n >= 1 && n <= melodies + 1)
            asked.push_back(n);
    return asked;
}

class PlainGroupEdges : public testing::TestWithParam<GroupScanner> {
  protected:
    void SetUp() override {
        if (!CanRunGroupScanner(GetParam()))
            GTEST_SKIP() << "this processor cannot run " << GroupScannerName(GetParam());
    }

    // Reads back each asked melody of `bytes` both ways; the first that
    // differs is reported with `where`.
    testing::AssertionResult ReadsAsIntegerByInteger(const std::string& bytes,
                                                     std::vector<int> asked,
                                                     const std::string& where) {
        WriteBytes(OutputFileName, bytes);
        TMelod before{};
        before.fill(-7);
        for (int n : {-1, 1})
            asked.push_back(n);
        for (int n : asked) {
            ReadBackOutcome expected = ReadIntegerByInteger(n, before);
            ReadBackOutcome actual = ReadWithTheRoutine(n, before, GetParam());
            if (!(actual == expected))
                return testing::AssertionFailure()
                       << where << ", melody " << n << ": nomer " << actual.nomer << " against "
                       << expected.nomer << ", error " << actual.errorCode << " against "
                       << expected.errorCode << ", messages " << actual.messages << " against "
                       << expected.messages << ", first notes " << actual.melody[1] << " against "
                       << expected.melody[1];
        }
        return testing::AssertionSuccess();
    }

    TempWorkDir dir_;
};

// The groups' starts fall on every offset of a block and of a step of four.
TEST_P(PlainGroupEdges, GroupStartsAtEveryOffset) {
    const int melodies = 12;
    for (std::size_t lead = 0; lead < 256; ++lead)
        ASSERT_TRUE(ReadsAsIntegerByInteger(AppendedList(melodies, lead, lead),
                                            {2, 3, 6, melodies - 1, melodies, melodies + 1},
                                            "lead " + std::to_string(lead)));
}

// The read buffer ends at every offset of a melody's line: in a field, on a
// blank, between CR and LF, right before a group's first note.
TEST_P(PlainGroupEdges, ReadBufferEndsAtEveryOffsetOfALine) {
    const int melodies = static_cast<int>(Buffer / Line) + 3;
    for (std::size_t lead = 0; lead < Line; ++lead) {
        std::vector<int> asked = AroundByte(Buffer, lead, melodies);
        asked.push_back(melodies);
        ASSERT_TRUE(ReadsAsIntegerByInteger(AppendedList(melodies, lead), asked,
                                            "lead " + std::to_string(lead)));
    }
}

// A byte 26, put in place of a byte or between two, before, in and after the
// melody asked for, on the edges of blocks, of steps and of the read buffer.
TEST_P(PlainGroupEdges, EndOfFileByteAnywhere) {
    const int melodies = static_cast<int>(Buffer / Line) + 3;
    const std::string plain = AppendedList(melodies);
    const std::size_t places[] = {0,
                                  1,
                                  2,
                                  63,
                                  64,
                                  65,
                                  255,
                                  256,
                                  257,
                                  5 * Line,
                                  5 * Line + 1,
                                  5 * Line + 2,
                                  5 * Line + 100,
                                  6 * Line - 1,
                                  Buffer - 2,
                                  Buffer - 1,
                                  Buffer,
                                  Buffer + 1,
                                  plain.size() - 1};
    for (std::size_t at : places) {
        for (bool insert : {false, true}) {
            std::string bytes = plain;
            if (insert)
                bytes.insert(at, 1, '\x1A');
            else
                bytes[at] = '\x1A';
            std::vector<int> asked = AroundByte(at, 0, melodies);
            asked.push_back(melodies);
            ASSERT_TRUE(ReadsAsIntegerByInteger(
                bytes, asked, (insert ? "inserted at " : "put at ") + std::to_string(at)));
        }
    }
}

// A run of digits split at every point across the edge of a block, of a
// step and of the read buffer: nine digits still read plainly, ten of 9 fail
// to convert, ten or more zeros read as 0, and more than 32 make two tokens.
TEST_P(PlainGroupEdges, LongRunsAcrossEdges) {
    struct Edges {
        int melodies;
        std::vector<std::size_t> edges;
        std::vector<std::size_t> lengths;
    };
    const Edges tables[] = {
        {20, {3 * 64, 2 * 256, 9 * 256 + 64}, {4, 9, 10, 11, 32, 33, 40}},
        {static_cast<int>(Buffer / Line) + 3, {Buffer}, {4, 10, 33}},
    };
    for (const Edges& table : tables) {
        const std::string plain = AppendedList(table.melodies);
        for (std::size_t edge : table.edges) {
            for (std::size_t length : table.lengths) {
                for (char digit : {'9', '0'}) {
                    for (std::size_t before = 0; before <= length; ++before) {
                        std::string bytes = plain;
                        std::size_t from = edge - before;
                        bytes.replace(from, length, std::string(length, digit));
                        bytes[from - 1] = ' ';
                        bytes[from + length] = ' ';
                        std::vector<int> asked = AroundByte(edge, 0, table.melodies);
                        asked.push_back(table.melodies);
                        ASSERT_TRUE(ReadsAsIntegerByInteger(
                            bytes, asked,
                            std::to_string(length) + " of " + digit + " at " +
                                std::to_string(from) + ", across " + std::to_string(edge)));
                    }
                }
            }
        }
    }
}

// Bytes that a scanner must not pass, on either side of a block's or a
// step's edge: signs and prefixes that convert, and bytes that fail.
TEST_P(PlainGroupEdges, NotPlainBytesAtEdges) {
    const int melodies = 16;
    const std::string plain = AppendedList(melodies);
    const char odd[] = {'-', '+', '$', 'x', 'X', 'a', ':', '/', '!', '\x7F', '\x80', '\xFF'};
    for (std::size_t edge : {std::size_t{64}, std::size_t{256}, std::size_t{320}, std::size_t{1024},
                             std::size_t{2048}}) {
        for (std::size_t at : {edge - 1, edge, edge + 1}) {
            for (char byte : odd) {
                std::string bytes = plain;
                bytes[at] = byte;
                std::vector<int> asked = AroundByte(at, 0, melodies);
                asked.push_back(melodies);
                ASSERT_TRUE(ReadsAsIntegerByInteger(
                    bytes, asked,
                    "byte " + std::to_string(static_cast<unsigned char>(byte)) + " at " +
                        std::to_string(at)));
            }
        }
    }
}

// A list whose count of integers is not a multiple of 64, with and without a
// line break after the last one, small and across the read buffer.
TEST_P(PlainGroupEdges, ShortLastGroup) {
    for (int melodies : {12, static_cast<int>(Buffer / Line) + 1}) {
        const std::string plain = AppendedList(melodies);
        for (std::size_t cut : {0, 1, 3, 6, 9, 3 * MelodyLength - 3}) {
            for (const char* tail : {"", "\r\n", " "}) {
                std::string bytes = plain;
                bytes.resize(bytes.size() - cut);
                bytes += tail;
                ASSERT_TRUE(ReadsAsIntegerByInteger(
                    bytes, {melodies - 1, melodies, melodies + 1, melodies + 2},
                    std::to_string(melodies) + " melodies less " + std::to_string(cut) +
                        " bytes, tail of " + std::to_string(std::string(tail).size())));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, PlainGroupEdges,
                         testing::Values(GroupScanner::Portable, GroupScanner::Avx2),
                         [](const testing::TestParamInfo<GroupScanner>& info) {
                             return std::string(GroupScannerName(info.param));
                         });

// What ScanPlainGroups promises, byte by byte: whole blocks of 64 bytes from
// pos, each of separators other than 26 and digits, with no run of more than
// nine digits counted from pos; groups start at every groupSize-th token;
// the group that starts last within those blocks, and the one before it, are
// left to be read.
std::pair<std::int64_t, std::size_t> PromisedScan(const std::string& data, std::size_t pos,
                                                  std::size_t end, std::int64_t maxGroups,
                                                  int groupSize) {
    auto digit = [](unsigned char c) { return c >= '0' && c <= '9'; };
    std::vector<std::size_t> tokenStarts;
    int run = 0;
    for (std::size_t block = pos; end - block >= 64; block += 64) {
        bool passable = true;
        int blockRun = run;
        for (std::size_t i = block; i < block + 64; ++i) {
            unsigned char c = static_cast<unsigned char>(data[i]);
            passable = passable && (digit(c) || (c <= 32 && c != 26));
            blockRun = digit(c) ? blockRun + 1 : 0;
            passable = passable && blockRun <= 9;
        }
        if (!passable)
            break;
        for (std::size_t i = block; i < block + 64; ++i)
            if (digit(static_cast<unsigned char>(data[i])) &&
                (i == pos || !digit(static_cast<unsigned char>(data[i - 1]))))
                tokenStarts.push_back(i);
        run = blockRun;
    }
    std::int64_t starts =
        tokenStarts.empty() ? 0 : static_cast<std::int64_t>(tokenStarts.size() - 1) / groupSize;
    std::int64_t passed = std::min(starts, maxGroups) - 1;
    if (passed <= 0)
        return {0, pos};
    return {passed, tokenStarts[static_cast<std::size_t>(passed * groupSize)]};
}

class ScannerPromise : public testing::TestWithParam<GroupScanner> {};

TEST_P(ScannerPromise, PassesWhatItsHeaderSays) {
    const GroupScanner scanner = GetParam();
    if (!CanRunGroupScanner(scanner))
        GTEST_SKIP() << "this processor cannot run " << GroupScannerName(scanner);
    std::mt19937 random(1972);
    const char odd[] = {'-', '+', 'a', '\x1A', '\x80', '\t', '\r', '\n', '0', '7', ' ', '\0'};
    std::uniform_int_distribution<int> pickOdd(0, sizeof odd - 1);
    std::int64_t passedAtAll = 0;
    for (int round = 0; round < 3000; ++round) {
        const int melodies = 1 + static_cast<int>(random() % 40);
        const std::size_t lead = random() % 300;
        std::string data = AppendedList(melodies, lead, static_cast<unsigned>(round));
        // A few odd bytes and digit runs of any length, anywhere.
        for (int i = static_cast<int>(random() % 4); i > 0; --i) {
            const std::size_t at = random() % data.size();
            data[at] = odd[pickOdd(random)];
        }
        if (random() % 2 == 0) {
            // Often across a block's edge, counted from the start or from pos.
            std::size_t from = random() % data.size();
            if (random() % 2 == 0)
                from = std::min(data.size() - 1, from / 64 * 64 + random() % 11);
            const std::size_t replaced = std::min<std::size_t>(random() % 40, data.size() - from);
            const std::size_t length = random() % 40;
            data.replace(from, replaced, std::string(length, '1'));
        }
        const std::size_t pos = random() % 2 == 0 ? 0 : random() % data.size();
        const std::size_t end = pos + random() % (data.size() - pos + 1);
        for (std::int64_t maxGroups : {std::int64_t{0}, std::int64_t{1}, std::int64_t{2},
                                       std::int64_t{5}, std::int64_t{INT64_MAX}}) {
            for (int groupSize : {MelodyLength, 1, 7}) {
                std::size_t scannedPos = pos;
                std::int64_t passed =
                    ScanPlainGroups(scanner, reinterpret_cast<const unsigned char*>(data.data()),
                                    scannedPos, end, maxGroups, groupSize);
                ASSERT_EQ(std::make_pair(passed, scannedPos),
                          PromisedScan(data, pos, end, maxGroups, groupSize))
                    << "round " << round << ", bytes " << pos << ".." << end << ", at most "
                    << maxGroups << " groups of " << groupSize;
                passedAtAll += passed;
            }
        }
    }
    EXPECT_GT(passedAtAll, 0);
}

INSTANTIATE_TEST_SUITE_P(Scanners, ScannerPromise,
                         testing::Values(GroupScanner::Portable, GroupScanner::Avx2),
                         [](const testing::TestParamInfo<GroupScanner>& info) {
                             return std::string(GroupScannerName(info.param));
                         });

// A line skip whose line break or byte 26 lies on the read buffer's edge.
TEST(LineSkipAtBufferEdge, StopsAtTheLineBreakOrAByte26) {
    TempWorkDir dir;
    struct Case {
        std::string tail; // what follows Buffer - 1 blanks
        std::int32_t afterSkip;
    };
    const Case cases[] = {{"\n7", 7},      {" \n7", 7},  {"\x1A\n7", 0},
                          {" \x1A\n7", 0}, {"\r\n7", 7}, {" 5\n7", 7}};
    for (const Case& c : cases) {
        WriteBytes("f.txt", std::string(Buffer - 1, ' ') + c.tail);
        TextFile file;
        file.Assign("f.txt");
        file.Reset();
        file.Readln();
        EXPECT_EQ(file.ReadInteger(), c.afterSkip) << QuotedBytes(c.tail);
        EXPECT_TRUE(file.Eof()) << QuotedBytes(c.tail);
        file.Close();
    }
}

} // namespace
