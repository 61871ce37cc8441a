// SPDX-License-Identifier: GPL-3.0-or-later
// Every file error says which file it happened on, so that a front end can
// name it; only a lock refused because another instance holds the file says
// that it was held.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

#include "tests/melody_data/ParamNames.h"
#include "tests/melody_data/Routines.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

struct FailureCase {
    const char* name;
    Routine routine;
    std::string bytes;      // what the routine's file holds
    const char* linkTarget; // instead: the file is a symbolic link to this path
    std::string expected;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << NameOf(c.routine) << " on ";
    if (c.linkTarget != nullptr)
        *os << "a link to " << c.linkTarget;
    else
        *os << QuotedBytes(c.bytes);
}

class FileErrors : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FileErrors, NameTheirFile) {
    const FailureCase& c = GetParam();
    TempWorkDir dir;
    if (c.linkTarget != nullptr)
        ASSERT_EQ(::symlink(c.linkTarget, FileOf(c.routine)), 0);
    else
        WriteBytes(FileOf(c.routine), c.bytes);
    EXPECT_EQ(OutcomeOf(c.routine), c.expected);
}

const std::string NotFound = "'The specified file was not found'";

INSTANTIATE_TEST_SUITE_P(
    Table, FileErrors,
    ::testing::Values(FailureCase{"bad_token_in_sources", Routine::StartUpLoad, "1 2 1.5", nullptr,
                                  "error 106 'Invalid numeric input' on Muz72IN.TXT"},
                      FailureCase{"bad_token_in_orders", Routine::ReadOrders, "1 x 3", nullptr,
                                  "error 106 'Invalid numeric input' on Posledovatel.TXT"},
                      FailureCase{"bad_token_in_list", Routine::ReadList, "\r\n  1 12a", nullptr,
                                  "error 106 'Invalid numeric input' on Muz72Out.TXT"},
                      // Reading the start of the process's own memory fails with EIO.
                      FailureCase{"read_error_in_list", Routine::ReadList, "", "/proc/self/mem",
                                  "error 5 'I/O error 5' on Muz72Out.TXT"},
                      FailureCase{"read_error_in_sources", Routine::StartUpLoad, "",
                                  "/proc/self/mem", "error 5 'I/O error 5' on Muz72IN.TXT"},
                      FailureCase{"missing_list_on_append", Routine::AppendToList, "",
                                  "no-such-file", "error 2 " + NotFound + " on Muz72Out.TXT"},
                      FailureCase{"missing_orders", Routine::ReadOrders, "", "no-such-file",
                                  "error 2 " + NotFound + " on Posledovatel.TXT"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

} // namespace
