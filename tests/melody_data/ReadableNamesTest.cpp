// SPDX-License-Identifier: GPL-3.0-or-later
// The parameterised tests of this suite have names that read well and are the
// same in every build: no index numbers, nothing but letters, digits and
// underscores, and parameters that print as text rather than as raw memory
// (which holds addresses that change from build to build and run to run).
#include <gtest/gtest.h>

#include <string>

namespace {

bool IsNameCharacter(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool IsAllDigits(const std::string& text) {
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

TEST(ReadableNames, ParameterisedTestsAreNamedAndPrintAsText) {
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    int parameterised = 0;
    for (int s = 0; s < unit.total_test_suite_count(); ++s) {
        const ::testing::TestSuite& suite = *unit.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const ::testing::TestInfo& test = *suite.GetTestInfo(t);
            if (test.value_param() == nullptr)
                continue;
            ++parameterised;
            std::string name = test.name();
            std::string last = name.substr(name.rfind('/') + 1);
            std::string where = std::string(suite.name()) + "." + name;
            EXPECT_FALSE(IsAllDigits(last)) << where << " is numbered, not named";
            for (char c : last)
                EXPECT_TRUE(IsNameCharacter(c)) << where << " holds '" << c << "'";
            std::string printed = test.value_param();
            EXPECT_EQ(printed.find("-byte object"), std::string::npos)
                << where << " prints its parameter as raw bytes";
            for (char c : printed)
                EXPECT_TRUE(c >= 32 && c < 127) << where << " prints a byte " << int(c);
        }
    }
    EXPECT_GT(parameterised, 0);
}

} // namespace
