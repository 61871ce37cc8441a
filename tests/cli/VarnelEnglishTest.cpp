// SPDX-License-Identifier: GPL-3.0-or-later
// varnel under an English environment: the same runs as under Russian give
// the same exit codes and output formats, with the messages and texts in
// English.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Runs varnel on one small set of melody files under different locale variables and compares exit
// codes, output and error text. SetUp writes eleven source melodies, two orders and a list of two
// melodies, and gtest builds a new fixture for each test. RunIn clears the locale variables before
// it exports those a test names, so the machine's own settings cannot pick the language. The
// message tables are walked row by row within one test, so their rows share the files and whatever
// earlier rows did to them.
class VarnelEnglish : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string sources;
        for (int m = 0; m < 11; ++m)
            sources += Numbers(1 + m, 64) + "\r\n";
        WriteBytes(InputFileName, sources);
        WriteBytes(PosledFileName, Numbers(1, 64) + "\r\n" + Numbers(1, 64) + "\r\n");
        // Two records are enough for both ends of the number check: 0 lies before the list and 7
        // lies past it.
        WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(10)));
    }

    // The run under the variables given, every other locale variable unset.
    static VarnelResult RunIn(const std::string& environment, const std::string& arguments) {
        // The text is pasted unquoted after one export, so it may hold several assignments parted
        // by spaces, but no value may itself contain a space.
        return RunVarnel(
            arguments, {.setUp = "unset LANGUAGE LC_ALL LC_MESSAGES LANG; export " + environment});
    }
    TempWorkDir dir;
};

struct MessageCase {
    const char* arguments;
    int exitCode;
    const char* russian;
    const char* english;
};

const MessageCase MessageCases[] = {
    {"read 0", 0, NoSuchMelodyFirstReadMessage,
     "There is no melody with that number; the first melody is read"},
    {"read 7", 0, NoSuchMelodyLastReadMessage,
     "There is no melody with that number; the last melody was read"},
    {"tones source 0", 0, SourceBelowOneMessage,
     "You entered melody No. < 1; melody No. = 1 is used"},
    {"tones source 12", 0, SourceAboveElevenMessage,
     "You entered melody No. > 11; melody No. = 11 is used"},
    {"compose --minstat 0", 0, MinStatBelowOneMessage,
     "You entered MinStat < 1; MinStat = 1 is used"},
    {"compose --append", 0, MelodyAppendedMessage,
     "The composed melody has been added to the end of the list"},
    // The conversion error keeps its own text in both languages.
    {"read x", 2, "''x'' is not a valid integer value", "''x'' is not a valid integer value"},
};

TEST_F(VarnelEnglish, MessagesAreEnglishWithTheSameExitCodesAndOutput) {
    for (const MessageCase& c : MessageCases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult russian = RunIn("LANG=C.UTF-8", c.arguments);
        const VarnelResult english = RunIn("LANG=en_US.UTF-8", c.arguments);
        EXPECT_EQ(russian.exitCode, c.exitCode);
        EXPECT_EQ(english.exitCode, c.exitCode);
        EXPECT_EQ(russian.err, std::string(c.russian) + "\n");
        EXPECT_EQ(english.err, std::string(c.english) + "\n");
        // The output differs only where the list grew by the appended melody.
        if (std::string(c.arguments).find("--append") == std::string::npos) {
            EXPECT_EQ(english.out, russian.out);
        }
    }
}

TEST_F(VarnelEnglish, ExplainsInEnglishInTheSameColumns) {
    const VarnelResult russian = RunIn("LANG=ru_RU.UTF-8", "explain");
    const VarnelResult english = RunIn("LANGUAGE=en_US:ru", "explain");
    ASSERT_EQ(russian.exitCode, 0);
    ASSERT_EQ(english.exitCode, 0);
    EXPECT_EQ(english.err, "");
    // The text runs from the header into the first step row, which pins the column widths: 2 in
    // three places, two spaces, then position 2 in seven places.
    EXPECT_NE(english.out.find("\n  #     Pos.    Stored  Tried: context order \u2192 value (score "
                               "of 11)\n  2        2  "),
              std::string::npos)
        << english.out;
    EXPECT_NE(english.out.find("\nShift: "), std::string::npos);
    EXPECT_NE(english.out.find("\nSource melody  1: "), std::string::npos);
    // In UTF-8 the Russian letters start with byte D0 or D1, and neither can be a continuation
    // byte. The arrow in the header is E2 86 92, so it does not trip the check.
    EXPECT_EQ(english.out.find('\xD0'), std::string::npos) << "no Cyrillic left";
    EXPECT_EQ(english.out.find('\xD1'), std::string::npos) << "no Cyrillic left";
    // Line for line, the step rows (numbers only) are the same in both.
    const auto rowsOf = [](const std::string& text) {
        std::string rows;
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; ++at) {
            const std::size_t first = text.find_first_not_of(' ', at + 1);
            // A step row starts with at least one space and then a digit, as step 64 does in its
            // three places. On an empty line the first character found is the next line feed at at
            // + 1, which the comparison rejects.
            if (first != std::string::npos && first > at + 1 && std::isdigit(text[first]))
                rows += text.substr(at, text.find('\n', at + 1) - at);
        }
        return rows;
    };
    EXPECT_EQ(rowsOf(english.out), rowsOf(russian.out));
    // JSON is for programs and stays as it is.
    EXPECT_EQ(RunIn("LANG=en_US.UTF-8", "explain --json").out,
              RunIn("LANG=C", "explain --json").out);
}

// LANGUAGE is a list of preferences as gettext reads it: the first language
// of the programs' own that it names decides.
TEST_F(VarnelEnglish, LanguageIsAListOfPreferences) {
    // LANGUAGE outranks the other variables: "en" gives English even beside LC_ALL=C. In the last
    // row it names only German, which is not one of the programs' languages, and the result is
    // Russian although LANG asks for English.
    struct Case {
        const char* environment;
        const char* message;
    } const cases[] = {
        {"LANGUAGE=de:en", "There is no melody with that number; the first melody is read"},
        {"LANGUAGE=fr:en_GB LANG=ru_RU.UTF-8",
         "There is no melody with that number; the first melody is read"},
        {"LANGUAGE=en LC_ALL=C", "There is no melody with that number; the first melody is read"},
        {"LANGUAGE=de:ru:en", NoSuchMelodyFirstReadMessage},
        {"LANGUAGE=de LANG=en_US.UTF-8", NoSuchMelodyFirstReadMessage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const VarnelResult run = RunIn(c.environment, "read 0");
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.err, std::string(c.message) + "\n");
    }
}

TEST_F(VarnelEnglish, CAndPosixKeepTheRussianTexts) {
    // Only the output of this run is used, so the language it happens to run in does not matter.
    const VarnelResult plain = RunVarnel("read 0");
    for (const char* environment : {"LANG=C", "LC_ALL=POSIX", "LC_ALL=C LANG=en_US.UTF-8"}) {
        SCOPED_TRACE(environment);
        const VarnelResult run = RunIn(environment, "read 0");
        EXPECT_EQ(run.err, std::string(NoSuchMelodyFirstReadMessage) + "\n");
        EXPECT_EQ(run.out, plain.out);
    }
}

} // namespace
