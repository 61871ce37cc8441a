// SPDX-License-Identifier: GPL-3.0-or-later
// Long lists: reading back any melody gives exactly what reading the list
// integer by integer gives, whatever the layout of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/melody_data/GroupScannerNames.h"
#include "tests/melody_data/HandEditedList.h"
#include "tests/melody_data/ReadBackModel.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

// A list as appended, with the given oddities sprinkled in at random.
std::string MakeList(std::mt19937& random, int melodies, double oddRate) {
    static const std::vector<std::string> odd = {
        "-5",          "+7",         "$1F",
        "0x10",        "0000000012", "00000000000000000000000000000000009",
        "1234567890",  "\r",         "\t",
        "\x1A",        "12a",        "999999999",
        "-2147483648", "\r\n\r\n"};
    return HandEditedList(random, melodies, oddRate, odd);
}

// Both scanners of plain groups: the one the processor runs fastest is the
// one the program uses, and the portable one is all that other processors have.
class LongList : public testing::TestWithParam<GroupScanner> {};

TEST_P(LongList, ReadsExactlyAsIntegerByInteger) {
    const GroupScanner scanner = GetParam();
    if (!CanRunGroupScanner(scanner))
        GTEST_SKIP() << "this processor cannot run " << GroupScannerName(scanner);
    TempWorkDir dir;
    std::mt19937 random(20261222);
    TMelod before{};
    before.fill(-1);
    const double rates[] = {0.0, 0.0, 0.00002, 0.0002, 0.002};
    for (int round = 0; round < 40; ++round) {
        int melodies = 1 + static_cast<int>(random() % 1500);
        WriteBytes(OutputFileName, MakeList(random, melodies, rates[round % 5]));
        std::uniform_int_distribution<int> asked(-2, melodies + 3);
        for (int n : {asked(random), asked(random), melodies, melodies + 1, 1, -1}) {
            ReadBackOutcome expected = ReadIntegerByInteger(n, before);
            ReadBackOutcome actual = ReadWithTheRoutine(n, before, scanner);
            ASSERT_EQ(actual, expected)
                << "round " << round << ", melody " << n << " of " << melodies;
        }
    }
}

// Each byte value in the places where a scanner decides what it passes: inside
// a token, in place of a blank, and on either side of a 64-byte block's edge.
// A scanner that takes a byte for a digit or a separator that is neither
// passes a group that reading stops in, or miscounts the tokens.
TEST_P(LongList, EveryByteValueReadsAsIntegerByInteger) {
    const GroupScanner scanner = GetParam();
    if (!CanRunGroupScanner(scanner))
        GTEST_SKIP() << "this processor cannot run " << GroupScannerName(scanner);
    TempWorkDir dir;
    std::mt19937 random(7);
    const int melodies = 24;
    const std::string plain = MakeList(random, melodies, 0.0);
    TMelod before{};
    before.fill(-1);
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        for (std::size_t at : {std::size_t{700}, std::size_t{1983}, std::size_t{2047},
                               std::size_t{2048}, std::size_t{3001}}) {
            std::string bytes = plain;
            bytes[at] = byte;
            bytes.insert(at + 640, 1, byte);
            WriteBytes(OutputFileName, bytes);
            for (int n : {3, 11, 16, melodies, melodies + 1}) {
                ASSERT_EQ(ReadWithTheRoutine(n, before, scanner), ReadIntegerByInteger(n, before))
                    << "byte " << value << " at " << at << ", melody " << n;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scanners, LongList,
                         testing::Values(GroupScanner::Portable, GroupScanner::Avx2),
                         [](const testing::TestParamInfo<GroupScanner>& info) {
                             return std::string(GroupScannerName(info.param));
                         });

} // namespace
