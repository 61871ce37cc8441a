// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the composition orders, reading back composed melodies and appending
// new ones, with their failures.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/MelodyFiles.h"
#include "melody_data/UserMessages.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/InOutErrors.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Each test writes a small file byte for byte, sets fields of the shared MelodyState, calls
// ReadPosled, ReadOutputMelod or AppendMelodNew, and then checks the state, the recorded messages
// and the bytes left on disk. The number fields work in both directions: the caller puts the
// wanted order or melody in them, and the routine may write back the one it really used. Arrays
// are often filled with a marker such as 9 or MelodyFrom(77) beforehand, so that an untouched
// entry can be told from one that was read as 0. Tests that lower a process limit restore it
// before they assert anything.
class MelodyFiles : public ::testing::Test {
  protected:
    // Assign ties a name to each file variable without needing the file to exist; every test
    // creates the files it wants, and some rely on one being absent.
    void SetUp() override {
        state.FileIn.Assign(InputFileName);
        state.FileOut.Assign(OutputFileName);
        state.FilePosled.Assign(PosledFileName);
    }

    // The returned function holds a pointer to the fixture, so it must not be kept beyond the test
    // that asked for it.
    ShowMessageFn Recorder() {
        return [this](const std::string& text) { messages.push_back(text); };
    }

    // Declared before state, so it is set up first and torn down after state and any file that
    // state still holds.
    TempWorkDir dir;
    MelodyState state;
    std::vector<std::string> messages;
};

TEST_F(MelodyFiles, ReadPosledPicksTheOrder) {
    WriteBytes(PosledFileName, Numbers(1, 64) + "\r\n" + Numbers(101, 64) + "\r\n");
    struct Case {
        int nomer;
        int firstEntry;
        int nomerAfter;
    };
    // Order 1 reads from the first line; any other number, zero and negatives included, skips one
    // line and is stored back as 2. For example, 7 gives entries 101 to 164 and leaves NomerPosled
    // at 2.
    for (Case c : {Case{1, 1, 1}, Case{0, 101, 2}, Case{-3, 101, 2}, Case{2, 101, 2},
                   Case{7, 101, 2}, Case{INT_MIN, 101, 2}}) {
        state.NomerPosled = c.nomer;
        ReadPosled(state);
        EXPECT_EQ(state.Posled[1], c.firstEntry) << c.nomer;
        EXPECT_EQ(state.Posled[64], c.firstEntry + 63) << c.nomer;
        EXPECT_EQ(state.NomerPosled, c.nomerAfter);
        EXPECT_FALSE(state.FilePosled.IsOpen());
    }
}

TEST_F(MelodyFiles, OrderOneContinuesOnTheNextLineWhileOrderTwoStartsThere) {
    // Line breaks do not end an order: order 1 takes 1 to 10, then goes on with 11 to 64 from the
    // second line. Order 2 skips the first line whole, however few numbers it holds, and so reads
    // 11 to 74.
    WriteBytes(PosledFileName, Numbers(1, 10) + "\r\n" + Numbers(11, 64) + "\r\n");
    state.NomerPosled = 1;
    ReadPosled(state);
    EXPECT_EQ(state.Posled[10], 10);
    EXPECT_EQ(state.Posled[11], 11);
    EXPECT_EQ(state.Posled[64], 64);
    state.NomerPosled = 2;
    ReadPosled(state);
    EXPECT_EQ(state.Posled[1], 11);
    EXPECT_EQ(state.Posled[64], 74);
}

TEST_F(MelodyFiles, ShortOrderFilesGiveZeros) {
    // The single line has no successor, so skipping it leads to the end of the file, where every
    // further integer reads as 0 instead of failing.
    WriteBytes(PosledFileName, Numbers(1, 64));
    state.Posled.fill(9);
    state.NomerPosled = 2;
    ReadPosled(state);
    for (int s = 1; s <= 64; ++s)
        EXPECT_EQ(state.Posled[s], 0);

    WriteBytes(PosledFileName, "");
    state.Posled.fill(9);
    state.NomerPosled = 1;
    ReadPosled(state);
    for (int s = 1; s <= 64; ++s)
        EXPECT_EQ(state.Posled[s], 0);
}

// The number stays 5 rather than becoming 2, which shows that the file has to open before
// NomerPosled is adjusted.
TEST_F(MelodyFiles, MissingOrderFileKeepsPosledAndNomer) {
    state.Posled.fill(9);
    state.NomerPosled = 5;
    ASSERT_TRUE(
        ThrowsInOutError([&] { ReadPosled(state); }, 2, "The specified file was not found"));
    EXPECT_EQ(state.Posled[1], 9);
    EXPECT_EQ(state.NomerPosled, 5);
}

TEST_F(MelodyFiles, BadTokenInOrderKeepsWhatWasReadAndClosesTheFile) {
    // The empty first line is what the skip consumes. Entries are stored one by one as they are
    // read, so 1 and 2 are in place when "x" fails, and entry 4 keeps its 9.
    WriteBytes(PosledFileName, "\r\n1 2 x 4");
    state.Posled.fill(9);
    state.NomerPosled = 3;
    EXPECT_THROW(ReadPosled(state), EInOutError);
    EXPECT_EQ(state.NomerPosled, 2); // the first line had been skipped
    EXPECT_EQ(state.Posled[1], 1);
    EXPECT_EQ(state.Posled[2], 2);
    EXPECT_EQ(state.Posled[4], 9);
    EXPECT_FALSE(state.FilePosled.IsOpen());
}

TEST_F(MelodyFiles, AppendWritesTheExactBytes) {
    // Appending needs a list that already exists, so an empty one is made first.
    WriteBytes(OutputFileName, "");
    state.MelodNew = MelodyFrom(-1);
    AppendMelodNew(state);
    state.MelodNew = MelodyFrom(40);
    AppendMelodNew(state);
    EXPECT_EQ(ReadBytes(OutputFileName), ListRecord(MelodyFrom(-1)) + ListRecord(MelodyFrom(40)));
    // A record is CR LF followed by 64 fields of width 3: the text starts at byte 2 and is 3 * 64
    // = 192 bytes long.
    std::string firstLine = ReadBytes(OutputFileName).substr(2, 192);
    EXPECT_EQ(firstLine.substr(0, 12), " -1  0  1  2");
    EXPECT_FALSE(state.FileOut.IsOpen());
}

TEST_F(MelodyFiles, WideNotesStaySeparatedAndReadBack) {
    WriteBytes(OutputFileName, "");
    TMelod wide{};
    for (int p = 1; p <= 64; ++p)
        wide[p] = 5;
    wide[2] = 100;
    wide[3] = -10;
    wide[4] = 99;
    wide[5] = -9;
    wide[6] = INT_MIN;
    wide[7] = INT_MAX;
    state.MelodNew = wide;
    AppendMelodNew(state);
    std::string bytes = ReadBytes(OutputFileName);
    // Notes of one or two characters are padded to width 3, which leaves a blank in front. Longer
    // ones would touch their neighbour, so they get one extra blank: 100 is written as " 100", and
    // INT_MIN as a blank and its 11 characters.
    const std::string start = "\r\n  5 100 -10 99 -9 -2147483648 2147483647  5";
    EXPECT_EQ(bytes.substr(0, start.size()), start);
    state.NomerMelOutput = 1;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, wide);
    EXPECT_TRUE(messages.empty());
}

TEST_F(MelodyFiles, ReadOutputMelodCountsTheList) {
    WriteBytes(OutputFileName, "");
    for (int k = 1; k <= 3; ++k) {
        state.MelodNew = MelodyFrom(10 * k);
        AppendMelodNew(state);
    }
    struct Case {
        int asked;
        int first; // OutputMelod[1] afterwards
        int nomer; // NomerMelOutput afterwards
        bool message;
    };
    // The state carries over from case to case. Asking for 8 of 3 melodies leaves the last one
    // read, corrects the number to 3 and gives the message; -4 also ends with the last melody but
    // keeps its number and stays silent.
    for (Case c : {Case{1, 10, 1, false}, Case{2, 20, 2, false}, Case{3, 30, 3, false},
                   Case{8, 30, 3, true}, Case{-4, 30, -4, false}}) {
        messages.clear();
        state.NomerMelOutput = c.asked;
        ReadOutputMelod(state, Recorder());
        EXPECT_EQ(state.OutputMelod[1], c.first) << c.asked;
        EXPECT_EQ(state.OutputMelod[64], c.first + 63) << c.asked;
        EXPECT_EQ(state.NomerMelOutput, c.nomer) << c.asked;
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{NoSuchMelodyLastReadMessage}
                                      : std::vector<std::string>{})
            << c.asked;
        EXPECT_FALSE(state.FileOut.IsOpen());
    }
}

TEST_F(MelodyFiles, ZeroReadsNothing) {
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(10)));
    state.OutputMelod = MelodyFrom(77);
    state.NomerMelOutput = 0;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, MelodyFrom(77));
    EXPECT_EQ(state.NomerMelOutput, 0);
    EXPECT_TRUE(messages.empty());
}

// With no melody to count, the number drops to 0 and the message appears, but OutputMelod is not
// overwritten with zeros.
TEST_F(MelodyFiles, EmptyListKeepsOutputMelodAndReportsZero) {
    WriteBytes(OutputFileName, "");
    state.OutputMelod = MelodyFrom(77);
    state.NomerMelOutput = 1;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, MelodyFrom(77));
    EXPECT_EQ(state.NomerMelOutput, 0);
    EXPECT_EQ(messages, std::vector<std::string>{NoSuchMelodyLastReadMessage});
}

TEST_F(MelodyFiles, LineBreakAfterTheLastMelodyStartsAGroupOfZeros) {
    // The extra CR LF means the file is not yet at its end after melody 20, so a third group
    // begins and all its integers read as 0. It counts as a melody: asking for 3 succeeds
    // silently, and asking for 9 is corrected to 3.
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(10)) + ListRecord(MelodyFrom(20)) + "\r\n");
    TMelod zeros{};
    state.NomerMelOutput = 2;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, MelodyFrom(20));
    state.NomerMelOutput = 3;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, zeros);
    EXPECT_TRUE(messages.empty());
    state.NomerMelOutput = 9;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod, zeros);
    EXPECT_EQ(state.NomerMelOutput, 3);
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MelodyFiles, PartialLastGroupIsFilledWithZeros) {
    // The file holds 74 integers, so the second group has ten of its own and the other 54 entries
    // come from reading past the end.
    WriteBytes(OutputFileName, Numbers(1, 64) + " " + Numbers(1, 10));
    state.NomerMelOutput = 2;
    ReadOutputMelod(state, Recorder());
    EXPECT_EQ(state.OutputMelod[10], 10);
    EXPECT_EQ(state.OutputMelod[11], 0);
    EXPECT_EQ(state.OutputMelod[64], 0);
}

TEST_F(MelodyFiles, BadTokenFailsTheReadBackAndClosesTheFile) {
    // "12a" is rejected as a whole rather than read as 12. Entries 1 and 2 are already replaced,
    // while entry 4 still has 77 + 3 = 80 from the marker melody.
    WriteBytes(OutputFileName, "\r\n 1 2 12a 4");
    state.OutputMelod = MelodyFrom(77);
    state.NomerMelOutput = 1;
    ASSERT_TRUE(ThrowsInOutError([&] { ReadOutputMelod(state, Recorder()); }, 106,
                                 "Invalid numeric input"));
    EXPECT_EQ(state.OutputMelod[1], 1);
    EXPECT_EQ(state.OutputMelod[2], 2);
    EXPECT_EQ(state.OutputMelod[4], 80);
    EXPECT_EQ(state.NomerMelOutput, 1);
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(state.FileOut.IsOpen());
}

TEST_F(MelodyFiles, AppendNeverCreatesTheList) {
    state.MelodNew = MelodyFrom(1);
    ASSERT_TRUE(
        ThrowsInOutError([&] { AppendMelodNew(state); }, 2, "The specified file was not found"));
    EXPECT_NE(::access(OutputFileName, F_OK), 0);
}

TEST_F(MelodyFiles, FailedAppendLeavesTheListAsItWas) {
    // A file-size limit that the new record would cross: the write fails part
    // way, and the part that was written must be taken back.
    std::string before = ListRecord(MelodyFrom(10));
    WriteBytes(OutputFileName, before);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    // The old list is 194 bytes and the limit 294, so 100 bytes of the new record fit before the
    // write fails. Crossing this limit also raises SIGXFSZ, whose default action ends the process;
    // EFBIG is seen only where that signal is ignored, blocked or handled.
    tight.rlim_cur = before.size() + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    state.MelodNew = MelodyFrom(20);
    // The error is caught and kept so that the limit can be put back first; a failed ASSERT
    // returns at once and would leave the tight limit to later tests.
    const std::optional<EInOutError> error = InOutErrorOf([&] { AppendMelodNew(state); });
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code(), EFBIG);
    EXPECT_EQ(error->FileName(), OutputFileName);
    EXPECT_EQ(ReadBytes(OutputFileName), before);
    EXPECT_FALSE(state.FileOut.IsOpen());
}

TEST_F(MelodyFiles, LockedFilesRefuseTheOpen) {
    FakeLockClock clock; // the other instance never lets go: no need to wait for real
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(10)));
    // flock locks belong to the open file description, so this second open conflicts with the
    // routines' own locks even within one process.
    int other = ::open(OutputFileName, O_RDONLY);
    ASSERT_GE(other, 0);

    // Another reader: reading goes on, appending is refused.
    ASSERT_EQ(::flock(other, LOCK_SH), 0);
    state.NomerMelOutput = 1;
    EXPECT_NO_THROW(ReadOutputMelod(state, Recorder()));
    const std::optional<EInOutError> refused = InOutErrorOf([&] { AppendMelodNew(state); });
    ASSERT_TRUE(refused) << "append while another instance reads";
    EXPECT_EQ(refused->Code(), EWOULDBLOCK);
    EXPECT_EQ(std::string(refused->what()), "I/O error " + std::to_string(EWOULDBLOCK));
    EXPECT_TRUE(refused->HeldByAnotherInstance());
    EXPECT_EQ(refused->FileName(), OutputFileName);

    // Another writer: reading is refused too.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    // The LOCK_EX call above converts the shared lock on the same descriptor. It would wait
    // without end if the earlier read or the refused append still held a lock.
    EXPECT_THROW(ReadOutputMelod(state, Recorder()), EInOutError);
    ::close(other);
    // Closing the descriptor dropped its lock, so the same append now goes through.
    EXPECT_NO_THROW(AppendMelodNew(state));
}

TEST_F(MelodyFiles, ErrorCodesAndTexts) {
    struct Case {
        int err;
        int code;
        const char* text;
    };
    // Errors without a code of their own keep their errno value and a numbered text. Code 5 is
    // therefore ambiguous: EACCES and EIO both give it, and only the text tells them apart.
    for (Case c : {Case{ENOENT, 2, "The specified file was not found"},
                   Case{ENOTDIR, 3, "Invalid file name - Muz72Out.TXT"},
                   Case{EMFILE, 4, "Too many open files"}, Case{ENFILE, 4, "Too many open files"},
                   Case{EACCES, 5, "File access denied"}, Case{EPERM, 5, "File access denied"},
                   Case{EROFS, 5, "File access denied"}, Case{ENOSPC, ENOSPC, "I/O error 28"},
                   Case{EIO, EIO, "I/O error 5"}}) {
        EInOutError error = EInOutError::FromErrno(c.err, "Muz72Out.TXT");
        EXPECT_EQ(error.Code(), c.code);
        EXPECT_STREQ(error.what(), c.text);
    }
}

TEST_F(MelodyFiles, MissingDirectoryIsAnInvalidName) {
    // The system reports ENOENT for a missing directory as well as for a missing file, so getting
    // 3 here instead of 2 takes more than the errno value.
    state.FileOut.Assign("no-such-dir/Muz72Out.TXT");
    ASSERT_TRUE(ThrowsInOutError([&] { AppendMelodNew(state); }, 3,
                                 "Invalid file name - no-such-dir/Muz72Out.TXT"));
}

TEST_F(MelodyFiles, TooManyOpenFiles) {
#ifdef VARNEL_SANITIZED
    GTEST_SKIP() << "the sanitizers' runtime needs file descriptors of its own to check the throw";
#endif
    // Written before the limit is lowered, since creating the file takes a descriptor too.
    WriteBytes(PosledFileName, Numbers(1, 64));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    // Descriptors 0 to 2 are taken by the standard streams, so the next open would need number 3,
    // which the limit excludes, and fails with EMFILE.
    tight.rlim_cur = 3; // only the standard streams
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const std::optional<EInOutError> error = InOutErrorOf([&] { ReadPosled(state); });
    ::setrlimit(RLIMIT_NOFILE, &saved);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code(), 4);
}

TEST_F(MelodyFiles, DirectoryInPlaceOfTheListFails) {
    // Linux lets a directory be opened for reading, so the read side cannot count on the open
    // itself to fail.
    ASSERT_EQ(::mkdir(OutputFileName, 0755), 0);
    state.NomerMelOutput = 1;
    EXPECT_THROW(ReadOutputMelod(state, Recorder()), EInOutError);
    EXPECT_THROW(AppendMelodNew(state), EInOutError);
    EXPECT_FALSE(state.FileOut.IsOpen());
}

} // namespace
