// SPDX-License-Identifier: GPL-3.0-or-later
// varnel import run as a user runs it: where --write may write, and what a
// file without end comes to.
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// A tune of 64 eighths, C major up and down.
const std::string Tune = "X:1\nL:1/8\nK:C\n" + [] {
    std::string body;
    for (int bar = 0; bar < 8; ++bar)
        body += "CDEF GABc|";
    return body + "\n";
}();

std::string ElevenTunes() {
    std::string files;
    for (int i = 0; i < 11; ++i)
        files += " tune.abc";
    return files;
}

TEST(ImportCommand, WriteMayReplaceTheSourceMelodiesFile) {
    TempWorkDir dir;
    WriteMelodyFiles([](int m, int p) { return m + p % 5; });
    WriteBytes("tune.abc", Tune);
    const VarnelResult run = RunVarnel("import" + ElevenTunes() + " --write Muz72IN.TXT");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string written = ReadBytes("Muz72IN.TXT");
    const std::string row = "4 6 8 9 11 13 15 16";
    EXPECT_EQ(written.compare(0, row.size(), row), 0) << written.substr(0, 40);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), 4);
}

// "-" is standard output: the new file goes there whole, byte for byte as
// it is written to a file, and the report goes to standard error beside it.
TEST(ImportCommand, WriteToAHyphenGivesTheFileOnStandardOutput) {
    TempWorkDir dir;
    WriteMelodyFiles([](int m, int p) { return m + p % 5; });
    WriteBytes("tune.abc", Tune);
    const VarnelResult toFile = RunVarnel("import" + ElevenTunes() + " --write new.txt");
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const VarnelResult run = RunVarnel("import" + ElevenTunes() + " --write -");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, ReadBytes("new.txt"));
    EXPECT_NE(run.err.find("tune.abc"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// The orders and the list are never written by an import: the refusal says
// what the file is, in either language, and nothing changes.
TEST(ImportCommand, WriteRefusesTheOrdersAndTheListNamingThem) {
    TempWorkDir dir;
    WriteMelodyFiles([](int m, int p) { return m + p % 5; });
    WriteBytes("tune.abc", Tune);
    ASSERT_EQ(::symlink("Muz72Out.TXT", "link.txt"), 0);
    const struct {
        std::string target;
        std::string russian;
        std::string english;
    } cases[] = {
        {"Posledovatel.TXT", "Posledovatel.TXT — файл порядков сочинения Posledovatel.TXT",
         "Posledovatel.TXT is the file of the composition orders Posledovatel.TXT"},
        {"Muz72Out.TXT", "Muz72Out.TXT — список сочинённых мелодий Muz72Out.TXT",
         "Muz72Out.TXT is the list of composed melodies Muz72Out.TXT"},
        {"link.txt", "link.txt — список сочинённых мелодий Muz72Out.TXT",
         "link.txt is the list of composed melodies Muz72Out.TXT"},
    };
    const std::string orders = ReadBytes("Posledovatel.TXT");
    const std::string list = ReadBytes("Muz72Out.TXT");
    for (const auto& c : cases) {
        const std::string arguments = "import" + ElevenTunes() + " --write " + c.target;
        const VarnelResult russian = RunVarnel(arguments);
        EXPECT_EQ(russian.exitCode, 1);
        EXPECT_EQ(russian.err.find(c.russian + "; выберите для исходных мелодий другое имя"), 0u)
            << russian.err;
        const VarnelResult english = RunVarnel(arguments, {.setUp = "export LANGUAGE=en"});
        EXPECT_EQ(english.err.find(c.english + "; choose another name for the source melodies"), 0u)
            << english.err;
    }
    EXPECT_EQ(ReadBytes("Posledovatel.TXT"), orders);
    EXPECT_EQ(ReadBytes("Muz72Out.TXT"), list);
    // A tune being read is not written over either.
    const std::string tuneWritten = "import" + ElevenTunes() + " --write tune.abc";
    const VarnelResult tune = RunVarnel(tuneWritten);
    EXPECT_EQ(tune.exitCode, 1);
    EXPECT_EQ(tune.err.find("tune.abc — импортируемый напев tune.abc; выберите другое имя"), 0u)
        << tune.err;
    const VarnelResult tuneInEnglish = RunVarnel(tuneWritten, {.setUp = "export LANGUAGE=en"});
    EXPECT_EQ(tuneInEnglish.exitCode, 1);
    EXPECT_EQ(
        tuneInEnglish.err.find("tune.abc is the tune tune.abc being imported; choose another name"),
        0u)
        << tuneInEnglish.err;
    EXPECT_EQ(ReadBytes("tune.abc"), Tune);
}

TEST(ImportCommand, AFileWithoutEndIsRefusedAndNothingWritten) {
    TempWorkDir dir;
    WriteMelodyFiles([](int m, int p) { return m + p % 5; });
    const std::string before = ReadBytes("Muz72IN.TXT");
    const VarnelResult run = RunVarnel("import /dev/zero --row 3");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("/dev/zero: файл длиннее 64 МиБ"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes("Muz72IN.TXT"), before);
}

// Memory that stays with what a tune holds: a MusicXML score read as a
// stream, not as the tree of its elements (1.6 KB a note), and an ABC file's
// lines not held each as a string. Under a bound on the address space that
// those would exceed many times. AddressSanitizer's own reservations do not
// fit under such a bound.
#ifndef VARNEL_SANITIZED
TEST(ImportCommand, LargeFilesAreReadWithinBoundedMemory) {
    TempWorkDir dir;
    WriteMelodyFiles([](int m, int p) { return m + p % 5; });
    {
        std::string score = "<?xml version=\"1.0\"?>\n<score-partwise><part-list><score-part "
                            "id=\"P1\"/></part-list><part id=\"P1\">";
        const std::string steps = "CDEFGAB";
        for (int m = 0; m < 37500; ++m) {
            score += "<measure>";
            for (int k = 0; k < 8; ++k)
                score += std::string("<note><pitch><step>") + steps[(m * 8 + k) % 7] +
                         "</step><octave>4</octave></pitch><duration>1</duration>"
                         "<voice>1</voice><type>eighth</type></note>";
            score += "</measure>\n";
        }
        WriteBytes("large.musicxml", score + "</part></score-partwise>\n");
        WriteBytes("blank.abc", "X:1\nK:C\n" + std::string(60 << 20, '\n'));
    }
    const VarnelRun limited{.setUp = "ulimit -v 300000"};
    const VarnelResult score = RunVarnel("import large.musicxml", limited);
    EXPECT_EQ(score.exitCode, 0) << score.err;
    EXPECT_NE(score.out.find("Нот прочитано: 300000,"), std::string::npos) << score.out;
    const VarnelResult abc = RunVarnel("import blank.abc", limited);
    EXPECT_EQ(abc.exitCode, 1);
    EXPECT_EQ(abc.err, "blank.abc: в файле нет ни одной ноты\n") << abc.err;
}
#endif

} // namespace
