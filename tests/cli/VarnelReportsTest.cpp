// SPDX-License-Identifier: GPL-3.0-or-later
// How varnel reports what goes wrong: output that cannot be written, memory
// that runs out, words it does not take, and arguments with control bytes
// quoted in its messages.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

const std::string TonesUsage =
    "использование: varnel tones source N | list K | new [параметры compose] | besm4";
const std::string PlayUsage = "использование: varnel play source N | list K | new [параметры "
                              "compose] | besm4 [--wav ФАЙЛ] [--midi ФАЙЛ] [--tempered] "
                              "[--musicxml ФАЙЛ] [--abc ФАЙЛ] [--ly ФАЙЛ]";
const std::string EnglishTonesUsage =
    "usage: varnel tones source N | list K | new [compose options] | besm4";
const std::string EnglishPlayUsage = "usage: varnel play source N | list K | new [compose "
                                     "options] | besm4 [--wav FILE] [--midi FILE] [--tempered] "
                                     "[--musicxml FILE] [--abc FILE] [--ly FILE]";
// The runs under English: the test environment's own language is Russian.
const VarnelRun InEnglish{.setUp = "export LANGUAGE=en"};

class VarnelReports : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string sources;
        for (int m = 0; m < 11; ++m)
            sources += Numbers(m + 1, 64) + "\r\n";
        WriteBytes(InputFileName, sources);
        WriteBytes(PosledFileName, Numbers(1, 64) + "\r\n" + Numbers(1, 64) + "\r\n");
        WriteBytes(OutputFileName, "\r\n" + Numbers(1, 64));
    }
    TempWorkDir dir;
};

// Every command writes its output the same way, so a full disk is reported
// the same way: as the error of the failed write.
TEST_F(VarnelReports, OutputThatCannotBeWrittenIsTheSameErrorForEveryCommand) {
    for (const char* args : {"tones besm4", "tones source 1", "tones new", "compose", "read 1",
                             "--help", "--version"}) {
        VarnelResult r = RunVarnel(args, {.stdoutFile = "/dev/full"});
        EXPECT_EQ(r.exitCode, 1) << args;
        EXPECT_EQ(r.err, "I/O error 28.\n") << args;
    }
}

// In the language of the run: Russian here, and the same under English.
TEST_F(VarnelReports, WordsACommandDoesNotTakeAreAUsageError) {
    struct Case {
        const char* args;
        std::string err;
        std::string english;
    };
    for (const Case& c : {
             Case{"tones new --bogus", "неизвестный аргумент «--bogus»; " + TonesUsage,
                  "unknown argument '--bogus'; " + EnglishTonesUsage},
             Case{"tones new --order", "после --order нужно значение; " + TonesUsage,
                  "--order needs a value; " + EnglishTonesUsage},
             Case{"play new --bogus", "неизвестный аргумент «--bogus»; " + PlayUsage,
                  "unknown argument '--bogus'; " + EnglishPlayUsage},
             Case{"play new --minstat 1 --loud --wav x.wav",
                  "неизвестный аргумент «--loud»; " + PlayUsage,
                  "unknown argument '--loud'; " + EnglishPlayUsage},
             Case{"help extra", "неизвестная команда «extra»; см. «varnel --help»",
                  "unknown command 'extra'; try 'varnel --help'"},
             Case{"help read 1", "лишний аргумент «1» после «read»; см. «varnel read --help»",
                  "unexpected argument '1' after 'read'; try 'varnel read --help'"},
             Case{"compose --help --order",
                  "лишний аргумент «--order» после «--help»; см. "
                  "«varnel compose --help»",
                  "unexpected argument '--order' after '--help'; try 'varnel compose --help'"},
             Case{"--help x", "лишний аргумент «x» после «--help»; см. «varnel --help»",
                  "unexpected argument 'x' after '--help'; try 'varnel --help'"},
             Case{"-h x y", "лишний аргумент «x» после «-h»; см. «varnel --help»",
                  "unexpected argument 'x' after '-h'; try 'varnel --help'"},
             Case{"--version x", "лишний аргумент «x» после «--version»; см. «varnel --help»",
                  "unexpected argument 'x' after '--version'; try 'varnel --help'"},
         }) {
        for (const auto& [how, err] : {std::pair{VarnelRun{}, c.err}, {InEnglish, c.english}}) {
            VarnelResult r = RunVarnel(c.args, how);
            EXPECT_EQ(r.exitCode, 2) << c.args;
            EXPECT_EQ(r.out, "") << c.args;
            EXPECT_EQ(r.err, err + "\n") << c.args;
        }
    }
    EXPECT_EQ(::access("x.wav", F_OK), -1);
}

// The shell here has no $'...': printf makes the bytes.
TEST_F(VarnelReports, ControlBytesOfAnArgumentAreEscaped) {
    struct Case {
        const char* args;
        int exitCode;
        std::string err;
    };
    for (const Case& c : {
             Case{R"sh("$(printf '\033[31mX')")sh", 2,
                  "неизвестная команда «\\x1b[31mX»; см. «varnel --help»"},
             Case{R"sh(tones "$(printf 'a\tb\rc')")sh", 2,
                  "неизвестная цель «a\\x09b\\x0dc»; " + TonesUsage},
             Case{R"sh(read "$(printf '1\n2')")sh", 2, "''1\\x0a2'' is not a valid integer value"},
             Case{R"sh(compose --order "$(printf '\177\001')")sh", 2,
                  "''\\x7f\\x01'' is not a valid integer value"},
             Case{R"sh(play besm4 --wav "$(printf 'no/such/\033.wav')")sh", 1,
                  "no/such/\\x1b.wav: каталог no/such не существует."},
             // Other bytes stay as they are: UTF-8, a backslash.
             Case{R"sh('ё\x')sh", 2, "неизвестная команда «ё\\x»; см. «varnel --help»"},
         }) {
        VarnelResult r = RunVarnel(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
        EXPECT_EQ(r.err, c.err + "\n") << c.args;
    }
}

// With too little memory a command ends with a one-line report instead of an
// abort. The limit is found rather than guessed: the smallest address space
// in which "read 1" runs to its end depends on the build and the libraries.
// Somewhat below it the program still loads, and its first large allocation,
// a file's read buffer of 256 KiB, no longer fits.
TEST_F(VarnelReports, OutOfMemoryIsReported) {
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve far more address space than any limit allows";
#endif
    const auto runsUnder = [](long kib) {
        return RunVarnel("read 1", {.setUp = "ulimit -v " + std::to_string(kib)}).exitCode == 0;
    };
    long fails = 1024;           // KiB: too little to load the program at all
    long runs = 4 * 1024 * 1024; // KiB
    ASSERT_TRUE(runsUnder(runs));
    ASSERT_FALSE(runsUnder(fails));
    while (runs - fails > 4) {
        const long middle = fails + (runs - fails) / 2;
        (runsUnder(middle) ? runs : fails) = middle;
    }
    for (long below : {64, 160}) {
        VarnelResult r =
            RunVarnel("read 1", {.setUp = "ulimit -v " + std::to_string(runs - below)});
        EXPECT_EQ(r.exitCode, 1) << runs << " KiB runs; " << below << " KiB less";
        EXPECT_EQ(r.out, "") << below;
        EXPECT_EQ(r.err, "Out of memory.\n") << below;
    }
}

} // namespace
