// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

// Walks through every registered test and checks each part between slashes of "suite/test". The
// last part of a parameterised test is its parameter's name, so it must not be digits alone.
void ExpectTestNamesAreWordsAndNamedParameters() {
    const std::regex word("[A-Za-z0-9_]+");
    const std::regex index("[0-9]+");
    const testing::UnitTest& program = *testing::UnitTest::GetInstance();
    int parameterised = 0;
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            const std::string name = std::string(suite.name()) + "/" + test.name();
            SCOPED_TRACE(name);
            std::string last;
            // The bound includes name.size(), so a name ending in a slash yields an empty last
            // part, which fails the word check.
            for (std::size_t from = 0; from <= name.size();) {
                const std::size_t to = std::min(name.find('/', from), name.size());
                last = name.substr(from, to - from);
                EXPECT_TRUE(std::regex_match(last, word)) << "part \"" << last << "\"";
                from = to + 1;
            }
            if (test.value_param() == nullptr)
                continue;
            ++parameterised;
            EXPECT_FALSE(std::regex_match(last, index)) << "named by its index";
            // GoogleTest prints a type it has no printer for as "N-byte object" and its bytes.
            EXPECT_EQ(std::string(test.value_param()).find("-byte object"), std::string::npos)
                << "printed as bytes: " << test.value_param();
        }
    }
    // Without a parameterised test, the two checks above would pass having looked at nothing.
    EXPECT_GT(parameterised, 0);
}
