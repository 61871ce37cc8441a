// SPDX-License-Identifier: GPL-3.0-or-later
// varnel's frame, "read", and the reports of every kind of failure.
#include <gtest/gtest.h>

#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Runs varnel against a list of three melodies with different starts, 1, 10 and -5, so the printed
// numbers tell which one was read. The source file is there because the start-up fails without it;
// its eleven melodies can be alike, as read prints from the list. Tests that need another state
// rewrite or remove a file after SetUp.
class VarnelRead : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string sources;
        for (int m = 0; m < 11; ++m)
            sources += Numbers(1, 64) + "\r\n";
        WriteBytes(InputFileName, sources);
        WriteBytes(PosledFileName, Numbers(1, 64) + "\r\n" + Numbers(1, 64) + "\r\n");
        WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(10)) +
                                       ListRecord(MelodyFrom(-5)));
    }
    TempWorkDir dir;
};

TEST_F(VarnelRead, PrintsTheMelodyRead) {
    VarnelResult r = RunVarnel("read 2");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "2: " + Numbers(10, 64) + "\n");
    EXPECT_EQ(r.err, "");
    r = RunVarnel("read ' +3'");
    EXPECT_EQ(r.out, "3: " + Numbers(-5, 64) + "\n");
}

// The number is corrected in the output too: 0 was asked for, 1 is printed, and the message goes
// to the error stream.
TEST_F(VarnelRead, ZeroReadsTheFirstWithTheWindowsMessage) {
    VarnelResult r = RunVarnel("read 0");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1: " + Numbers(1, 64) + "\n");
    EXPECT_EQ(r.err, std::string(NoSuchMelodyFirstReadMessage) + "\n");
}

// The number printed is 3, that of the melody really read, not the 9 asked for.
TEST_F(VarnelRead, BeyondTheListReadsTheLast) {
    VarnelResult r = RunVarnel("read 9");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "3: " + Numbers(-5, 64) + "\n");
    EXPECT_EQ(r.err, std::string(NoSuchMelodyLastReadMessage) + "\n");
}

// Unlike 0 and 9, a negative number brings no message: the last melody is printed under the number
// asked for.
TEST_F(VarnelRead, NegativeReadsToTheEndAndKeepsTheNumber) {
    VarnelResult r = RunVarnel("read -- -2");
    EXPECT_EQ(r.exitCode, 2); // two words where read takes one
    r = RunVarnel("read -2");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "-2: " + Numbers(-5, 64) + "\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(VarnelRead, EmptyListGivesZerosAndNumberZero) {
    WriteBytes(OutputFileName, "");
    VarnelResult r = RunVarnel("read 1");
    EXPECT_EQ(r.exitCode, 0);
    // Builds 64 zeros with a space before each but the first, 127 characters in all.
    std::string zeros;
    for (int p = 0; p < 64; ++p)
        zeros += p ? " 0" : "0";
    EXPECT_EQ(r.out, "0: " + zeros + "\n");
    EXPECT_EQ(r.err, std::string(NoSuchMelodyLastReadMessage) + "\n");
}

TEST_F(VarnelRead, FailuresAndTheirExitCodes) {
    struct Case {
        const char* args;
        int exitCode;
        std::string err;
    };
    // Case is spelled out for each element because the loop must deduce the type of the list from
    // them. 12345678901 has digits alone but exceeds 2147483647, the largest signed 32-bit
    // integer, and is reported just like abc.
    for (const Case& c : {
             Case{"read abc", 2, "''abc'' is not a valid integer value\n"},
             Case{"read ''", 2, "'''' is not a valid integer value\n"},
             Case{"read 12345678901", 2, "''12345678901'' is not a valid integer value\n"},
             Case{"read", 2, "использование: varnel read K\n"},
             Case{"read 1 2", 2, "использование: varnel read K\n"},
             Case{"frobnicate", 2, "неизвестная команда «frobnicate»; см. «varnel --help»\n"},
         }) {
        VarnelResult r = RunVarnel(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.err, c.err) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

TEST_F(VarnelRead, FileErrorsExitWithOne) {
    std::remove(OutputFileName);
    VarnelResult r = RunVarnel("read 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Muz72Out.TXT: The specified file was not found.\n");
    // After the blank line, 1 and 2 are good numbers; 12a begins like one but must be refused, not
    // read as 12.
    WriteBytes(OutputFileName, "\r\n 1 2 12a");
    r = RunVarnel("read 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Muz72Out.TXT: Invalid numeric input.\n");
}

TEST_F(VarnelRead, StartUpFailureReportsRuntimeError217) {
    std::remove(InputFileName);
    VarnelResult r = RunVarnel("read 1");
    EXPECT_EQ(r.exitCode, 217);
    EXPECT_EQ(r.out, "");
    const std::string cause = "\nMuz72IN.TXT: The specified file was not found.\n";
    // The first line has 21 characters of text and 8 of address, so cause starts at 29. The size
    // is asserted first because substr throws when its start lies past the end. The address is
    // checked for upper-case hexadecimal digits, not for a value.
    ASSERT_EQ(r.err.size(), std::string("Runtime error 217 at 00000000").size() + cause.size());
    EXPECT_EQ(r.err.substr(0, 21), "Runtime error 217 at ");
    EXPECT_EQ(r.err.substr(21, 8).find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(r.err.substr(29), cause);

    // The report does not depend on the run.
    EXPECT_EQ(RunVarnel("read 1").err, r.err);
}

// The bad number alone would exit with 2, so 217 shows that the start-up runs before the argument
// is checked.
TEST_F(VarnelRead, StartUpComesBeforeTheNumber) {
    std::remove(InputFileName);
    EXPECT_EQ(RunVarnel("read abc").exitCode, 217);
}

// On Linux /dev/full refuses writes with ENOSPC, error 28, so varnel must notice that its output
// was not written out.
TEST_F(VarnelRead, OutputThatCannotBeWrittenIsAFailure) {
    VarnelResult r = RunVarnel("read 1", {.stdoutFile = "/dev/full"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "I/O error 28.\n");
}

// Output beyond a file-size limit (ulimit -f, in blocks of 512 or 1024
// bytes) is a write error as on a full disk, not the end of the program by
// SIGXFSZ: exit 1, and nothing appended. Under a limit of 0 the message
// cannot reach its file either.
TEST_F(VarnelRead, OutputBeyondAFileSizeLimitIsAWriteError) {
    struct Case {
        std::string arguments;
        std::string limit;
        std::string err;
    };
    // Under a limit of 0 even the short output of read fails; under 1, explain fails because its
    // output is longer than a block. 27 is EFBIG on Linux. With --append the failed output must
    // also keep the list from growing.
    const Case cases[] = {
        {"read 1", "ulimit -f 0", ""},
        {"explain", "ulimit -f 1", "I/O error 27.\n"},
        {"explain --append", "ulimit -f 1", "I/O error 27.\n"},
    };
    const std::string list = ReadBytes(OutputFileName);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments + " under " + c.limit);
        const std::string output = (dir.Path() / "o.txt").string();
        VarnelResult r = RunVarnel(c.arguments, {.setUp = c.limit, .stdoutFile = output});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        // 1024 is the larger of the two block sizes, so the bound holds whichever the shell uses.
        EXPECT_LE(ReadBytes(output).size(), 1024u);
        EXPECT_EQ(ReadBytes(OutputFileName), list);
    }
}

// Stands outside VarnelRead, so that fixture's files are not written. A missing command exits with
// 2, like other bad usage.
TEST(VarnelFrame, HelpVersionAndNoCommand) {
    TempWorkDir dir;
    VarnelResult r = RunVarnel("--help");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("использование: varnel КОМАНДА"), std::string::npos);
    r = RunVarnel("--version");
    EXPECT_EQ(r.exitCode, 0);
    // rfind from position 0 can match at the start alone, which makes this a test of the prefix;
    // the version itself is left open.
    EXPECT_EQ(r.out.rfind("varnel ", 0), 0u);
    r = RunVarnel("");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1); // one line
}

} // namespace
