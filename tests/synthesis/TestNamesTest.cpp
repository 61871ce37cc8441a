// SPDX-License-Identifier: GPL-3.0-or-later
// The check that every test program runs on its own tests' names
// (TestNames.<program>) finds each kind of name that changes from build to
// build or does not read, and passes the names it should.
#include <gtest/gtest.h>

#include "tests/support/TestNames.h"

namespace {

TEST(TestNameCheck, FindsEveryKindOfBadNameAndPassesGoodOnes) {
    const struct {
        const char* suite;
        const char* name;
        const char* valueParam;
        const char* fault;
    } cases[] = {
        {"Composer", "KeepsTheMelody", nullptr, ""},
        {"Cases/ComposerComparison", "MatchesLiteralComposer/TunesFromOne", "TunesFromOne", ""},
        {"Cases/ComposerComparison", "MatchesLiteralComposer/3", "TunesFromOne",
         "named by its index"},
        {"Cases/ComposerComparison", "MatchesLiteralComposer/TunesFromOne",
         "16-byte object <EB-59 28-6C>",
         "parameter printed as bytes: 16-byte object <EB-59 28-6C>"},
        {"Cases/Composer", "Keeps the melody", nullptr, "part \"Keeps the melody\" is not a word"},
        {"Cases/Composer", "KeepsTheMelody/", "x", "part \"\" is not a word"},
        {"Composer", "Keeps-Melody", nullptr, "part \"Keeps-Melody\" is not a word"},
        // A plain test may end in a number: only a parameter's index is refused.
        {"Composer", "Step2", nullptr, ""},
        {"Composer/7", "Keeps", nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TestNameFault(c.suite, c.name, c.valueParam), c.fault)
            << c.suite << "/" << c.name;
}

} // namespace
