// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <numeric>
#include <string>
#include <vector>

// The sample files shipped in data/. VARNEL_DATA_DIR points elsewhere, for
// example at an installed copy; otherwise the source tree's data/ is used.

namespace {

std::filesystem::path DataDir() {
    if (const char* dir = std::getenv("VARNEL_DATA_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    return std::filesystem::path(VARNEL_SOURCE_DIR) / "data";
}

// Splits a file into lines in the strict layout of our samples: every line
// ends with CR LF, the integers are unsigned decimals separated by single
// blanks, and no line has a leading or trailing blank. Any other byte fails
// the test and returns no lines.
std::vector<std::vector<int>> StrictLines(const std::string& bytes) {
    std::vector<std::vector<int>> lines;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find("\r\n", pos);
        if (end == std::string::npos) {
            ADD_FAILURE() << "the last line does not end with CR LF";
            return {};
        }
        std::vector<int> numbers;
        std::size_t i = pos;
        while (true) {
            std::size_t digitsEnd = i;
            while (digitsEnd < end && bytes[digitsEnd] >= '0' && bytes[digitsEnd] <= '9')
                ++digitsEnd;
            if (digitsEnd == i || digitsEnd - i > 2) {
                ADD_FAILURE() << "line " << lines.size() + 1 << ": bad number at byte " << i;
                return {};
            }
            numbers.push_back(std::stoi(bytes.substr(i, digitsEnd - i)));
            if (digitsEnd == end)
                break;
            if (bytes[digitsEnd] != ' ') {
                ADD_FAILURE() << "line " << lines.size() + 1 << ": byte "
                              << int(static_cast<unsigned char>(bytes[digitsEnd]))
                              << " where a single blank belongs";
                return {};
            }
            i = digitsEnd + 1;
        }
        lines.push_back(numbers);
        pos = end + 2;
    }
    return lines;
}

bool IsOrderStartingWithOne(const std::vector<int>& order) {
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(64);
    std::iota(expected.begin(), expected.end(), 1);
    return !order.empty() && order.front() == 1 && sorted == expected;
}

TEST(SampleData, SourceMelodiesAreElevenLinesOfSixtyFourPlayableNotes) {
    const auto lines = StrictLines(ReadBytes((DataDir() / "Muz72IN.TXT").string()));
    ASSERT_EQ(lines.size(), 11u);
    int count = 0;
    for (std::size_t m = 0; m < lines.size(); ++m) {
        EXPECT_EQ(lines[m].size(), 64u) << "melody " << m + 1;
        for (std::size_t p = 0; p < lines[m].size(); ++p) {
            ++count;
            EXPECT_GE(lines[m][p], 1) << "melody " << m + 1 << " position " << p + 1;
            EXPECT_LE(lines[m][p], 60) << "melody " << m + 1 << " position " << p + 1;
        }
    }
    EXPECT_EQ(count, 704);
}

TEST(SampleData, BothCompositionOrdersArePermutationsStartingWithOne) {
    const auto lines = StrictLines(ReadBytes((DataDir() / "Posledovatel.TXT").string()));
    ASSERT_EQ(lines.size(), 2u);
    std::vector<int> plain(64);
    std::iota(plain.begin(), plain.end(), 1);
    EXPECT_EQ(lines[0], plain);
    EXPECT_TRUE(IsOrderStartingWithOne(lines[1]));
    EXPECT_NE(lines[1], plain);
}

// The program itself reads the samples to the same numbers: start-up loads the
// melodies line by line in file order, and each order is found on its line.
TEST(SampleData, ProgramReadsTheSamplesAsLaidOut) {
    const auto melodies = StrictLines(ReadBytes((DataDir() / "Muz72IN.TXT").string()));
    const auto orders = StrictLines(ReadBytes((DataDir() / "Posledovatel.TXT").string()));
    ASSERT_EQ(melodies.size(), 11u);
    ASSERT_EQ(orders.size(), 2u);

    TempWorkDir work;
    std::filesystem::copy_file(DataDir() / "Muz72IN.TXT", work.Path() / InputFileName);
    std::filesystem::copy_file(DataDir() / "Posledovatel.TXT", work.Path() / PosledFileName);

    MelodyState state;
    StartUp(state);
    for (int m = 1; m <= 11; ++m) {
        ASSERT_EQ(melodies[m - 1].size(), 64u);
        for (int p = 1; p <= 64; ++p) {
            EXPECT_EQ(state.InputMelod[m][p], melodies[m - 1][p - 1])
                << "melody " << m << " position " << p;
        }
    }
    for (int order = 1; order <= 2; ++order) {
        state.NomerPosled = order;
        ReadPosled(state);
        ASSERT_EQ(orders[order - 1].size(), 64u);
        for (int s = 1; s <= 64; ++s) {
            EXPECT_EQ(state.Posled[s], orders[order - 1][s - 1])
                << "order " << order << " step " << s;
        }
    }
}

} // namespace
