// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TestNames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>

// Checks each slash-separated part of "suite/name", then, for a parameterised test, its last part
// and printed value; the test below applies this to the program's registered tests outside its own
// suite.
std::string TestNameFault(const std::string& suite, const std::string& name,
                          const char* valueParam) {
    static const std::regex word("[A-Za-z0-9_]+");
    static const std::regex index("[0-9]+");
    const std::string whole = suite + "/" + name;
    std::string last;
    // Equality lets a trailing slash yield an empty part, which is no word: "A/b/" gives "A", "b"
    // and "". With no slash left, min turns npos into the size, and from then passes it.
    for (std::size_t from = 0; from <= whole.size();) {
        const std::size_t to = std::min(whole.find('/', from), whole.size());
        last = whole.substr(from, to - from);
        if (!std::regex_match(last, word))
            return "part \"" + last + "\" is not a word";
        from = to + 1;
    }
    if (valueParam == nullptr)
        return "";
    // The loop leaves the final part in last, so "Sums/Adds/0" fails here and "Sums/Adds/Zero"
    // does not.
    if (std::regex_match(last, index))
        return "named by its index";
    if (std::string(valueParam).find("-byte object") != std::string::npos)
        return std::string("parameter printed as bytes: ") + valueParam;
    return "";
}

namespace {

// The check of the program it is linked into; tests/CMakeLists.txt runs it
// on its own and leaves it out of the program's other ctest tests.
TEST(TestNames, AreWordsAndNamedParameters) {
    const testing::UnitTest& program = *testing::UnitTest::GetInstance();
    int others = 0;
    for (int s = 0; s < program.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *program.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (std::string(suite.name()) == "TestNames")
                continue;
            ++others;
            EXPECT_EQ(TestNameFault(suite.name(), test.name(), test.value_param()), "")
                << suite.name() << "/" << test.name();
        }
    }
    // Without this count, a program holding only this suite would pass, having compared nothing.
    EXPECT_GT(others, 0) << "a test program without tests";
}

} // namespace
