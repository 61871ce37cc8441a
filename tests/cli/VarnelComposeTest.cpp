// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel compose": what it prints, what it appends, and in which order it
// reads, converts and reports, the way the synthesis window does it.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

const std::string SampleData = std::string(VARNEL_SOURCE_DIR) + "/data/";

std::vector<long long> NumbersIn(const std::string& line) {
    std::istringstream in(line);
    std::vector<long long> numbers;
    for (long long n; in >> n;)
        numbers.push_back(n);
    return numbers;
}

std::string Line(const char* text) {
    return std::string(text) + "\n";
}

class VarnelCompose : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteBytes(InputFileName, ReadBytes(SampleData + InputFileName));
        WriteBytes(PosledFileName, ReadBytes(SampleData + PosledFileName));
        WriteBytes(OutputFileName, "");
        ASSERT_EQ(ReadBytes(InputFileName).empty(), false);
    }
    TempWorkDir dir;
};

TEST_F(VarnelCompose, PrintsSixtyFourNotesShiftedToOne) {
    VarnelResult r = RunVarnel("compose");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    ASSERT_FALSE(r.out.empty());
    EXPECT_EQ(r.out.find('\n'), r.out.size() - 1); // one line
    EXPECT_EQ(r.out.find("  "), std::string::npos);
    EXPECT_NE(r.out.front(), ' ');
    std::vector<long long> notes = NumbersIn(r.out);
    ASSERT_EQ(notes.size(), 64u);
    EXPECT_EQ(*std::min_element(notes.begin(), notes.end()), 1);
    EXPECT_EQ(ReadBytes(OutputFileName), ""); // nothing appended without --append
}

TEST_F(VarnelCompose, EveryOrderNumberButOneReadsTheSecondOrder) {
    const std::string first = RunVarnel("compose").out;
    const std::string second = RunVarnel("compose --order 2").out;
    ASSERT_NE(first, second) << "the sample orders should compose different melodies";
    EXPECT_EQ(RunVarnel("compose --order 1").out, first);
    EXPECT_EQ(RunVarnel("compose --order ' +1'").out, first);
    // The rule for each number is tabled with ApplyOrder; here varnel's own
    // conversion of --order reaches it.
    for (const char* order : {"0", "$10"})
        EXPECT_EQ(RunVarnel(std::string("compose --order ") + order).out, second) << order;
}

// The corrections themselves are tabled with CorrectMinStat; here the message
// reaches stderr as one line and the melody is the one composed with 1.
TEST_F(VarnelCompose, MinStatBelowOneIsCorrectedWithTheWindowsMessage) {
    const std::string withOne = RunVarnel("compose --minstat 1").out;
    for (const char* minStat : {"0", "-2147483648"}) {
        VarnelResult r = RunVarnel(std::string("compose --minstat ") + minStat);
        EXPECT_EQ(r.exitCode, 0) << minStat;
        EXPECT_EQ(r.err, Line(MinStatBelowOneMessage)) << minStat;
        EXPECT_EQ(r.out, withOne) << minStat;
    }
}

TEST_F(VarnelCompose, AppendAddsTheRecordThatReadBackGives) {
    VarnelResult first = RunVarnel("compose --append");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.err, Line(MelodyAppendedMessage)); // the window's confirmation
    VarnelResult second = RunVarnel("compose --order 2 --append");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(ReadBytes(OutputFileName),
              ListRecord(NumbersIn(first.out)) + ListRecord(NumbersIn(second.out)));
    EXPECT_EQ(RunVarnel("read 1").out, "1: " + first.out);
    EXPECT_EQ(RunVarnel("read 2").out, "2: " + second.out);

    // The same melody appended again is one more line.
    RunVarnel("compose --append");
    EXPECT_EQ(RunVarnel("read 3").out, "3: " + first.out);
}

TEST_F(VarnelCompose, FailuresInTheOrderTheWindowMeetsThem) {
    struct Case {
        const char* what;
        const char* removed; // a file taken away first, or ""
        const char* args;
        int exitCode;
        std::string err;
    };
    const std::string minStatMessage = Line(MinStatBelowOneMessage);
    for (const Case& c : {
             // The order is converted, then read, before MinStat is looked at.
             Case{"order not a number", "", "compose --order x --minstat 0", 2,
                  Line("''x'' is not a valid integer value")},
             Case{"order file missing", PosledFileName, "compose --minstat 0", 1,
                  Line("Posledovatel.TXT: The specified file was not found.")},
             Case{"order converted before the file is opened", PosledFileName, "compose --order x",
                  2, Line("''x'' is not a valid integer value")},
             // MinStat and its correction take effect before the ranks are converted.
             Case{"rank not a number", "", "compose --minstat 0 --ranks 1,1,1,x,1,1,1", 2,
                  minStatMessage + Line("''x'' is not a valid integer value")},
             Case{"emptied rank", "", "compose --ranks 1,1,1,1,1,1,", 2,
                  Line("'''' is not a valid integer value")},
             Case{"MinStat before the ranks", "", "compose --minstat y --ranks x,1,1,1,1,1,1", 2,
                  Line("''y'' is not a valid integer value")},
             // Start-up comes before every number.
             Case{"start-up first", InputFileName, "compose --order x", 217, ""},
             // The shape of the command line is checked before anything runs.
             Case{"too few ranks", InputFileName, "compose --ranks 1,2", 2,
                  Line("--ranks принимает ровно 7 чисел через запятую, например --ranks "
                       "1,1,1,1,1,1,1")},
             Case{"value missing", InputFileName, "compose --minstat", 2, ""},
             Case{"unknown word", InputFileName, "compose --loud", 2, ""},
         }) {
        SetUp();
        if (*c.removed != '\0')
            std::remove(c.removed);
        VarnelResult r = RunVarnel(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        EXPECT_EQ(r.out, "") << c.what;
        if (c.exitCode == 217)
            EXPECT_EQ(r.err.rfind("Runtime error 217 at ", 0), 0u) << c.what;
        else if (!c.err.empty())
            EXPECT_EQ(r.err, c.err) << c.what;
        else
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << c.what << ": a one-line hint";
    }
}

TEST_F(VarnelCompose, AppendNeverCreatesTheList) {
    std::remove(OutputFileName);
    VarnelResult r = RunVarnel("compose --append");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, Line("Muz72Out.TXT: The specified file was not found."));
    EXPECT_NE(::access(OutputFileName, F_OK), 0);
}

// A command that fails leaves the list as it was, so that running it again
// cannot add the melody twice: the output comes first, the append last.
TEST_F(VarnelCompose, AppendOnlyAfterTheOutputIsWritten) {
    const std::string list = ListRecord(std::vector<long long>(64, 7));
    for (const char* args :
         {"compose --append", "compose --order 2 --append", "tones new --append"}) {
        WriteBytes(OutputFileName, list);
        VarnelResult r = RunVarnel(args, {.stdoutFile = "/dev/full"});
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_EQ(r.err, "I/O error 28.\n") << args;
        EXPECT_EQ(ReadBytes(OutputFileName), list) << args;
    }

    // Written output: then the melody is appended and confirmed.
    WriteBytes(OutputFileName, list);
    VarnelResult printed = RunVarnel("compose");
    VarnelResult r = RunVarnel("tones new --append");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, Line(MelodyAppendedMessage));
    EXPECT_EQ(ReadBytes(OutputFileName), list + ListRecord(NumbersIn(printed.out)));
}

} // namespace
