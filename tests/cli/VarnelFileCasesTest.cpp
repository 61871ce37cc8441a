// SPDX-License-Identifier: GPL-3.0-or-later
// varnel on melody files as other programs and people leave them: list files
// with a line break at the end, short groups, merged notes, odd tokens, a
// list held by another instance, and source files that start-up must take or
// refuse.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempWorkDir.h"

namespace {

// "K:" and the 64 notes as varnel read prints them: the notes given, then zeros.
std::string Printed(int number, const std::vector<int>& notes) {
    std::string line = std::to_string(number) + ":";
    for (std::size_t p = 0; p < 64; ++p)
        line.append(" ").append(std::to_string(p < notes.size() ? notes[p] : 0));
    return line + "\n";
}

// The same with the notes first..first+count-1.
std::string Printed(int number, int first, int count) {
    std::vector<int> notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(first + i);
    return Printed(number, notes);
}

const std::string LastReadMessage = std::string(NoSuchMelodyLastReadMessage) + "\n";

class VarnelFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string sources;
        for (int m = 0; m < 11; ++m)
            sources += Numbers(m + 1, 64, " ") + "\r\n";
        WriteBytes(InputFileName, sources);
        WriteBytes(PosledFileName, Numbers(1, 64, " ") + "\r\n" + Numbers(1, 64, " ") + "\r\n");
    }
    TempWorkDir dir;
};

TEST_F(VarnelFiles, ListsAsTheyAreRead) {
    struct Case {
        const char* what;
        std::string list;
        const char* args;
        std::string out;
        std::string err;
    };
    const std::string two = ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(10));
    for (const Case& c : {
             Case{"last melody", two, "read 2", Printed(2, 10, 64), ""},
             // A line break after the last melody starts a group of zeros.
             Case{"line break at the end", two + "\r\n", "read 2", Printed(2, 10, 64), ""},
             Case{"one beyond a line break", two + "\r\n", "read 3", Printed(3, 0, 0), ""},
             Case{"far beyond a line break", two + "\r\n", "read 9", Printed(3, 0, 0),
                  LastReadMessage},
             Case{"short last group", ListRecord(MelodyFrom(1)) + "\r\n 7 8 9", "read 2",
                  Printed(2, 7, 3), ""},
             // A note that fills its field touches the one before it.
             Case{"merged notes", "\r\n  5100  6", "read 1", Printed(1, {5100, 6}), ""},
             Case{"other spellings of 12", "+12 012 $C 0xc x0C", "read 1",
                  Printed(1, {12, 12, 12, 12, 12}), ""},
             Case{"lines carry no meaning", Numbers(20, 64, "\n"), "read 1", Printed(1, 20, 64),
                  ""},
             Case{"byte 26 ends the list", "\r\n 1 2\x1a 3 4", "read 1", Printed(1, 1, 2), ""},
             Case{"CR alone separates", "1\r2\r3", "read 1", Printed(1, 1, 3), ""},
             Case{"byte-order mark", "\xEF\xBB\xBF 1 2", "read 1", "",
                  "Muz72Out.TXT: Invalid numeric input.\n"},
             Case{"token of 12a", ListRecord(MelodyFrom(1)) + "\r\n 12a", "read 2", "",
                  "Muz72Out.TXT: Invalid numeric input.\n"},
             Case{"bad token after the melody wanted", ListRecord(MelodyFrom(1)) + "\r\n 12a",
                  "read 1", Printed(1, 1, 64), ""},
             Case{"number out of range", "2147483648", "read 1", "",
                  "Muz72Out.TXT: Invalid numeric input.\n"},
         }) {
        WriteBytes(OutputFileName, c.list);
        VarnelResult r = RunVarnel(c.args);
        EXPECT_EQ(r.exitCode, c.out.empty() ? 1 : 0) << c.what;
        EXPECT_EQ(r.out, c.out) << c.what;
        EXPECT_EQ(r.err, c.err) << c.what;
    }
}

TEST_F(VarnelFiles, ListHeldByAnotherInstance) {
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)));
    // The other instance is named, and so is the file it holds.
    const std::string refused = "Muz72Out.TXT: I/O error " + std::to_string(EWOULDBLOCK) +
                                ".\nДругой экземпляр программы использует Muz72Out.TXT.\n";
    int other = ::open(OutputFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);

    // Another reader: reading goes on, appending is refused and adds nothing.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    EXPECT_EQ(RunVarnel("read 1").out, Printed(1, 1, 64));
    VarnelResult r = RunVarnel("compose --append");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, refused);
    EXPECT_EQ(ReadBytes(OutputFileName), ListRecord(MelodyFrom(1)));

    // Another writer: reading is refused as well.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    r = RunVarnel("read 1");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, refused);
    ::close(other);
    EXPECT_EQ(RunVarnel("read 1").exitCode, 0);
}

// As an editor or a sync tool saves the list while an append waits for it:
// another instance reads the list (holds its shared lock, as flock -s does),
// varnel compose --append opens it and waits, a copy is renamed over the
// list, and the read ends. The append that says it is done is in the list at
// its name.
TEST_F(VarnelFiles, AnAppendWaitingWhileTheListIsReplacedGoesIntoTheNewList) {
    const std::string saved = ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(5));
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)));
    const int holder = ::open(OutputFileName, O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_SH), 0);
    const std::string list = (dir.Path() / OutputFileName).string();

    StartedProgram varnel(VARNEL_PATH, {"compose", "--append"},
                          {.folder = dir.Path().string(), .before = {}});
    // It waits once it has the list open for the append.
    ASSERT_TRUE(varnel.WaitFor([&] {
        for (const StartedProgram::OpenFile& open : varnel.OpenFiles())
            if (open.path == list && (open.flags & O_ACCMODE) == O_WRONLY)
                return true;
        return false;
    }));
    WriteBytes("saved.TXT", saved);
    ASSERT_EQ(std::rename("saved.TXT", OutputFileName), 0);
    ::close(holder);
    const VarnelResult r = varnel.Finish();

    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, std::string(MelodyAppendedMessage) + "\n");
    ASSERT_EQ(Lines(r.out).size(), 1u);
    const std::string melody = Lines(r.out)[0];
    const std::string after = ReadBytes(OutputFileName);
    ASSERT_EQ(after.size(), saved.size() + 194);
    EXPECT_EQ(after.substr(0, saved.size()), saved);
    EXPECT_EQ(RunVarnel("read 3").out, "3: " + melody + "\n");
}

// The tone requests of source melody 11 show what start-up loaded into it.
TEST_F(VarnelFiles, StartUpTakesOrRefusesTheSourceFile) {
    WriteBytes(OutputFileName, "");
    const std::string melody11 = [] {
        std::string out;
        MelodyState state;
        BuildNotaFreq(state);
        for (int n = 1; n <= 60; ++n)
            out += std::to_string(state.NotaFreq[n]) + " 400\n";
        return out;
    }();
    struct Case {
        const char* what;
        std::string sources;
        int exitCode;
        std::string tonesOfMelody11; // only checked when start-up succeeds
        std::string cause;           // the line after the runtime error's
    };
    const std::string start = Numbers(1, 10 * 64, " ") + " ";
    // Melody 11 of these files holds the notes 1..60 followed by four more.
    for (const Case& c : {
             Case{"one line", start + Numbers(1, 60, " ") + " 0 0 0 0", 0, melody11, ""},
             Case{"700 numbers", start + Numbers(1, 60, " "), 0, melody11, ""},
             Case{"rubbish after the 704th", start + Numbers(1, 60, " ") + " 0 0 0 0 zz 1.5", 0,
                  melody11, ""},
             Case{"bad token", start + Numbers(1, 59, " ") + " 1.5", 217, "",
                  "Muz72IN.TXT: Invalid numeric input."},
             Case{"byte-order mark", "\xEF\xBB\xBF" + start, 217, "",
                  "Muz72IN.TXT: Invalid numeric input."},
             Case{"empty file", "", 0, "", ""},
         }) {
        WriteBytes(InputFileName, c.sources);
        VarnelResult r = RunVarnel("tones source 11");
        EXPECT_EQ(r.exitCode, c.exitCode) << c.what;
        if (c.exitCode == 0) {
            EXPECT_EQ(r.out, c.tonesOfMelody11) << c.what;
            EXPECT_EQ(r.err, "") << c.what;
        } else {
            EXPECT_EQ(r.out, "") << c.what;
            EXPECT_EQ(r.err.rfind("Runtime error 217 at ", 0), 0u) << c.what;
            EXPECT_EQ(r.err.substr(r.err.find('\n') + 1), c.cause + "\n") << c.what;
        }
    }
}

} // namespace
