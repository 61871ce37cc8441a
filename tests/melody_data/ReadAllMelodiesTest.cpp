// SPDX-License-Identifier: GPL-3.0-or-later
// Reading every melody of the list in one pass, against reading them one by
// one as "Читать" does; and appending several melodies at once, all or
// nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/HandEditedList.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/InOutErrors.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Each test puts chosen bytes in the list file, runs the code under test and compares the outcome
// with a slower path to the same answer. For reading, ReadOutputMelod called with 1, 2 and so on
// is the yardstick for ReadAllOutputMelodies. For appending, repeated AppendMelodNew calls are the
// yardstick for AppendMelodies. The tests share one state, whose FileOut gets its name in SetUp,
// before a test body runs. The lock tests hold the list through a second descriptor in the same
// process and let a fake clock stand in for the waiting.
class ReadAllMelodies : public ::testing::Test {
  protected:
    void SetUp() override { state.FileOut.Assign(OutputFileName); }

    // What ReadOutputMelod gives for melody k: the melody, or its error.
    struct OneByOne {
        // Set when the read gave no error; otherwise error is set instead, so one of the two is
        // filled.
        std::optional<TMelod> melody;
        std::optional<EInOutError> error;
        std::int32_t numberAfter = 0;
    };
    // NomerMelOutput is both input and output: it carries k in and, for a number past the end,
    // comes back lowered to the count. It is therefore set anew for each read and copied out
    // afterwards, on failure too.
    OneByOne ReadOne(int k) {
        OneByOne result;
        // Element 0 is no position; the others show what the read stored.
        state.OutputMelod.fill(-7);
        state.OutputMelod[0] = 0;
        state.NomerMelOutput = k;
        result.error = InOutErrorOf([&] { ReadOutputMelod(state, [](const std::string&) {}); });
        if (!result.error)
            result.melody = state.OutputMelod;
        result.numberAfter = state.NomerMelOutput;
        return result;
    }

    // The one-pass reader agrees with reading melody 1, 2, ... one by one:
    // the same melodies, the same count (the number a read beyond the list
    // comes back with) and the same error where one stops the reading.
    void ExpectSameAsOneByOne(const std::string& bytes) {
        // The bytes stay on disk after this helper returns, so a caller can read the same list
        // again.
        WriteBytes(OutputFileName, bytes);
        const ListMelodies all = ReadAllOutputMelodies(state);
        EXPECT_FALSE(state.FileOut.IsOpen());
        const int count = static_cast<int>(all.melodies.size());
        for (int k = 1; k <= count; ++k) {
            SCOPED_TRACE(k);
            const OneByOne one = ReadOne(k);
            ASSERT_FALSE(one.error) << one.error->what();
            EXPECT_EQ(*one.melody, all.melodies[k - 1]);
        }
        // With one melody before a bad token, count is 1 and this asks for melody 2, which has to
        // run into the same token.
        const OneByOne beyond = ReadOne(count + 1);
        if (all.error) {
            ASSERT_TRUE(beyond.error) << "melody " << count + 1 << " read without the error";
            EXPECT_EQ(beyond.error->Code(), all.error->Code());
            EXPECT_STREQ(beyond.error->what(), all.error->what());
            EXPECT_EQ(beyond.error->FileName(), all.error->FileName());
        } else {
            ASSERT_FALSE(beyond.error) << beyond.error->what();
            // Asking for one more gives the last melody and lowers the number
            // to the count.
            EXPECT_EQ(beyond.numberAfter, count);
        }
    }

    TempWorkDir dir;
    MelodyState state;
};

TEST_F(ReadAllMelodies, AgreesWithReadingOneByOne) {
    // Positions divisible by 5 get three digits, such as 105 at position 5, while position 4 stays
    // 4.
    const TMelod wide = MelodyOf([](int p) { return p % 5 == 0 ? 100 + p : p; });
    struct Case {
        const char* what;
        std::string bytes;
        int melodies;
        bool fails;
    };
    // The count is of melodies completed before the end or the error, so a bad token in the second
    // melody still leaves 1. In the hexadecimal case four odd tokens and 60 plain numbers make up
    // the 64 notes of one melody.
    const Case cases[] = {
        {"empty", "", 0, false},
        {"one as appended", ListRecord(MelodyFrom(1)), 1, false},
        {"three as appended",
         ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(2)) + ListRecord(MelodyFrom(3)), 3,
         false},
        {"a line break after the last starts a melody of zeros", ListRecord(MelodyFrom(1)) + "\r\n",
         2, false},
        {"a group filled up with zeros", ListRecord(MelodyFrom(1)) + "\r\n 1 2 3", 2, false},
        {"wide notes", ListRecord(wide) + ListRecord(MelodyFrom(40)), 2, false},
        {"a byte 26 ends the list", ListRecord(MelodyFrom(1)) + "\x1a" + ListRecord(MelodyFrom(2)),
         1, false},
        {"hexadecimal and signed tokens", "$C 0xc +12 -3 " + Numbers(1, 60), 1, false},
        {"a token that fails in the second melody", ListRecord(MelodyFrom(1)) + "\r\n 1 2 12a 4", 1,
         true},
        {"a byte-order mark fails at once", "\xEF\xBB\xBF" + ListRecord(MelodyFrom(1)), 0, true},
        {"a token of 33 digits", ListRecord(MelodyFrom(1)) + " " + std::string(33, '1'), 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectSameAsOneByOne(c.bytes);
        // The helper only shows that the two readers agree. Reading again against fixed counts
        // catches a mistake that both would share.
        const ListMelodies all = ReadAllOutputMelodies(state);
        EXPECT_EQ(all.melodies.size(), static_cast<std::size_t>(c.melodies));
        EXPECT_EQ(all.error.has_value(), c.fails);
        if (c.fails) {
            EXPECT_EQ(all.error->Code(), 106);
        }
    }
}

TEST_F(ReadAllMelodies, AgreesWithReadingOneByOneOnHandEditedLists) {
    // One generator with a fixed seed feeds all 40 lists, so a run can be repeated, but a later
    // list depends on the draws made for those before it.
    std::mt19937 random(21);
    // The tokens mix other spellings of numbers, a byte 26, extra white space, malformed text and
    // 2147483648, one more than a signed 32-bit integer holds.
    const std::vector<std::string> oddities = {"+7",   "007", "$1F", "0X1f",   "x9",        "-4",
                                               "\x1a", "12a", "\t5", "\r\n 6", "2147483648"};
    for (int list = 0; list < 40; ++list) {
        SCOPED_TRACE(list);
        ExpectSameAsOneByOne(HandEditedList(random, 1 + list % 7, 0.01, oddities));
    }
}

TEST_F(ReadAllMelodies, AMissingListIsAnErrorWithoutMelodies) {
    // No list has been written here, and the failure comes back inside the result rather than as
    // an exception.
    const ListMelodies all = ReadAllOutputMelodies(state);
    EXPECT_TRUE(all.melodies.empty());
    ASSERT_TRUE(all.error);
    EXPECT_EQ(all.error->Code(), 2);
    EXPECT_EQ(all.error->FileName(), OutputFileName);
}

TEST_F(ReadAllMelodies, WaitsForAnAppendUnderWayAndReadsItsMelody) {
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)));
    // Another instance appends under its lock; the read waits for it.
    const int other = ::open(OutputFileName, O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    // flock ties the lock to the open file description, so this descriptor conflicts with the
    // reader's own even within one process. LOCK_NB makes a failure show at once instead of
    // hanging the test.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    FakeLockClock clock;
    clock.onPause = [&](std::chrono::milliseconds) {
        // Pauses 1 and 2 leave the lock in place. The third writes the whole record first and then
        // closes the descriptor, which releases the lock, so the reader cannot see half a melody.
        if (other < 0 || clock.Pauses() != 3)
            return;
        const std::string record = ListRecord(MelodyFrom(9));
        ASSERT_EQ(::write(other, record.data(), record.size()),
                  static_cast<ssize_t>(record.size()));
        ::close(other);
    };
    const ListMelodies all = ReadAllOutputMelodies(state);
    EXPECT_FALSE(all.error);
    ASSERT_EQ(all.melodies.size(), 2u);
    EXPECT_EQ(all.melodies[1], MelodyFrom(9));
    EXPECT_GE(clock.Pauses(), 3);
}

TEST_F(ReadAllMelodies, AListHeldTooLongIsAnErrorOfAHeldFile) {
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(1)));
    const int other = ::open(OutputFileName, O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    // No onPause is set, so nothing releases the lock during the read and the wait has to run out.
    FakeLockClock clock;
    const ListMelodies all = ReadAllOutputMelodies(state);
    ::close(other);
    ASSERT_TRUE(all.error);
    EXPECT_TRUE(all.error->HeldByAnotherInstance());
    EXPECT_TRUE(all.melodies.empty());
}

TEST_F(ReadAllMelodies, NeverWritesTheList) {
    const std::string bytes = ListRecord(MelodyFrom(1)) + "\r\n";
    WriteBytes(OutputFileName, bytes);
    // The mode stops an ordinary user from opening the list for writing. Comparing the bytes
    // afterwards also covers a user whom the mode does not bind, such as root.
    ASSERT_EQ(::chmod(OutputFileName, 0444), 0);
    const ListMelodies all = ReadAllOutputMelodies(state);
    EXPECT_FALSE(all.error);
    EXPECT_EQ(all.melodies.size(), 2u);
    EXPECT_EQ(ReadBytes(OutputFileName), bytes);
}

class AppendMelodiesTest : public ReadAllMelodies {};

TEST_F(AppendMelodiesTest, WritesEachAsAnAppendOfItsOwnWould) {
    // The file has to exist beforehand, because appending does not create it.
    WriteBytes(OutputFileName, "");
    const TMelod wide = MelodyOf([](int p) { return p == 2 ? 100 : p == 3 ? -15 : 5; });
    AppendMelodies(state, {MelodyFrom(1), wide, MelodyFrom(30)});
    EXPECT_FALSE(state.FileOut.IsOpen());
    const std::string together = ReadBytes(OutputFileName);

    WriteBytes(OutputFileName, "");
    for (const TMelod& melody : {MelodyFrom(1), wide, MelodyFrom(30)}) {
        state.MelodNew = melody;
        AppendMelodNew(state);
    }
    EXPECT_EQ(together, ReadBytes(OutputFileName));
    // Equal results from both ways could still share a wrong layout, so the bytes are also checked
    // against the expected records.
    EXPECT_EQ(together, ListRecord(MelodyFrom(1)) + ListRecord(wide) + ListRecord(MelodyFrom(30)));

    const ListMelodies all = ReadAllOutputMelodies(state);
    ASSERT_EQ(all.melodies.size(), 3u);
    EXPECT_EQ(all.melodies[1], wide);
}

TEST_F(AppendMelodiesTest, AFailureLeavesTheListAsItWas) {
    const std::string before = ListRecord(MelodyFrom(1));
    WriteBytes(OutputFileName, before);
    // Room for one record and a little more: the second does not fit.
    const rlim_t room = before.size() + before.size() + before.size() / 2;
    struct rlimit saved {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit limit = saved;
    // With records of 194 bytes the limit is 485: the list grows from 194 to 388 with the first
    // melody, but the second would need 582. Lowering just the soft limit allows it to be raised
    // again.
    limit.rlim_cur = room;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    const std::optional<EInOutError> error = InOutErrorOf([&] {
        AppendMelodies(state, {MelodyFrom(2), MelodyFrom(3), MelodyFrom(4)});
    });
    // The limit is restored before the error is checked, since a fatal assertion would leave the
    // test and keep the limit for later ones.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    ASSERT_TRUE(error);
    // The first new melody did fit, so this also shows that a record already written is taken
    // back.
    EXPECT_EQ(ReadBytes(OutputFileName), before);
    EXPECT_FALSE(state.FileOut.IsOpen());
}

TEST_F(AppendMelodiesTest, NoListIsNotMade) {
    EXPECT_TRUE(ThrowsInOutError([&] { AppendMelodies(state, {MelodyFrom(2)}); }, 2));
    EXPECT_TRUE(ReadBytes(OutputFileName).empty());
    // ReadBytes gives an empty string for a missing file too, so the check above cannot tell it
    // from an empty one; this one can.
    EXPECT_NE(::access(OutputFileName, F_OK), 0);
}

} // namespace
