// SPDX-License-Identifier: GPL-3.0-or-later
// Several instances of the program on one list: an instance waits a short
// while for a file that another one holds, a message never waits for the user
// with the list locked, and taking back a failed append never cuts a record
// that another instance added.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "melody_data/MelodyFiles.h"
#include "melody_data/UserMessages.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/OtherInstance.h"
#include "tests/melody_data/Routines.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

using namespace std::chrono_literals;

// Puts the list, orders and sources in place, each of them a valid file.
void WriteAllFiles() {
    std::string sources;
    for (int i = 0; i < 704; ++i)
        sources += std::to_string(1 + i % 60) + " ";
    WriteBytes(InputFileName, sources);
    WriteBytes(PosledFileName, ListRecord(MelodyFrom(1)) + ListRecord(MelodyFrom(1)));
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(10)));
}

// The lock another instance holds that keeps the routine out: a writer keeps
// everyone out, a reader keeps out appends.
int BlockingLock(Routine routine) {
    return routine == Routine::AppendToList ? LOCK_SH : LOCK_EX;
}

class HeldFile : public ::testing::TestWithParam<Routine> {
  protected:
    TempWorkDir dir;
};

TEST_P(HeldFile, GivesUpAfterTwoSecondsAsHeldByAnotherInstance) {
    Routine routine = GetParam();
    WriteAllFiles();
    std::string before = ReadBytes(FileOf(routine));
    FakeLockClock clock;
    OtherInstance other(FileOf(routine));
    ASSERT_TRUE(other.Lock(BlockingLock(routine)));

    EXPECT_EQ(OutcomeOf(routine), ExpectedError(EWOULDBLOCK, FileOf(routine), true));
    // It kept trying, in short pauses, until two seconds had passed, and no longer.
    EXPECT_GT(clock.Pauses(), 100);
    EXPECT_GE(clock.Elapsed(), 2000ms);
    EXPECT_LE(clock.Elapsed(), 2000ms + HeldFilePollInterval);
    EXPECT_EQ(ReadBytes(FileOf(routine)), before);
}

TEST_P(HeldFile, GoesAheadWhenLetGoJustBeforeTwoSeconds) {
    Routine routine = GetParam();
    WriteAllFiles();
    FakeLockClock clock;
    OtherInstance other(FileOf(routine));
    ASSERT_TRUE(other.Lock(BlockingLock(routine)));
    clock.onPause = [&](std::chrono::milliseconds elapsed) {
        if (elapsed >= 1990ms)
            other.LetGo();
    };
    EXPECT_EQ(OutcomeOf(routine), "done");
    EXPECT_GE(clock.Elapsed(), 1990ms);
}

INSTANTIATE_TEST_SUITE_P(AllRoutines, HeldFile,
                         ::testing::Values(Routine::StartUpLoad, Routine::ReadOrders,
                                           Routine::ReadList, Routine::AppendToList),
                         [](const ::testing::TestParamInfo<Routine>& info) {
                             return std::string(NameOf(info.param));
                         });

// Another process holds the file until the routine, on the real clock, has
// found it held and paused; then it lets go.
struct ShortHoldCase {
    const char* name;
    Routine routine;
    int otherLock;
};

void PrintTo(const ShortHoldCase& c, std::ostream* os) {
    *os << NameOf(c.routine) << " while another instance holds "
        << (c.otherLock == LOCK_EX ? "an exclusive" : "a shared") << " lock";
}

// Runs step at each pause of the wait for a held file, which still takes its
// real time, for the guard's lifetime.
class AtEachPause {
  public:
    explicit AtEachPause(std::function<void()> step) {
        TextFileTestSeams().sleep = [step = std::move(step)](std::chrono::milliseconds pause) {
            step();
            std::this_thread::sleep_for(pause);
        };
    }
    ~AtEachPause() { TextFileTestSeams().sleep = nullptr; }
    AtEachPause(const AtEachPause&) = delete;
    AtEachPause& operator=(const AtEachPause&) = delete;
};

class ShortHold : public ::testing::TestWithParam<ShortHoldCase> {
  protected:
    TempWorkDir dir;
};

TEST_P(ShortHold, IsWaitedFor) {
    const ShortHoldCase& c = GetParam();
    WriteAllFiles();
    int ready[2];
    int letGo[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(letGo), 0);
    pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(letGo[1]);
        OtherInstance other(FileOf(c.routine));
        char done = other.Lock(c.otherLock) ? 'y' : 'n';
        if (::write(ready[1], &done, 1) != 1)
            ::_exit(1);
        // Until told, or the test has gone (the read then ends at once).
        if (::read(letGo[0], &done, 1) < 0)
            ::_exit(1);
        ::_exit(0); // lets go of the lock
    }
    ::close(ready[1]);
    ::close(letGo[0]);
    char locked = 0;
    ASSERT_EQ(::read(ready[0], &locked, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(locked, 'y');

    // The file is still held as the routine begins (the probe takes no lock
    // when it is refused, and lets go at once when it is not).
    OtherInstance probe(FileOf(c.routine));
    bool heldAtStart = !probe.Lock(LOCK_EX);
    probe.LetGo();
    int pauses = 0;
    std::string outcome;
    {
        AtEachPause tellHolder([&] {
            if (++pauses > 1)
                return;
            ::close(letGo[1]);
            int status = 0;
            ::waitpid(holder, &status, 0); // its lock has gone with it
        });
        outcome = OutcomeOf(c.routine);
    }
    if (pauses == 0) {
        ::close(letGo[1]);
        ::waitpid(holder, nullptr, 0);
    }
    EXPECT_TRUE(heldAtStart);
    EXPECT_GE(pauses, 1);
    EXPECT_EQ(outcome, "done");
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShortHold,
    ::testing::Values(ShortHoldCase{"append_while_another_reads", Routine::AppendToList, LOCK_SH},
                      ShortHoldCase{"append_while_another_appends", Routine::AppendToList, LOCK_EX},
                      ShortHoldCase{"read_while_another_appends", Routine::ReadList, LOCK_EX}),
    [](const ::testing::TestParamInfo<ShortHoldCase>& info) {
        return std::string(info.param.name);
    });

class ListSharedWithOthers : public ::testing::Test {
  protected:
    void SetUp() override {
        state.FileOut.Assign(OutputFileName);
        WriteBytes(OutputFileName, "");
    }

    TempWorkDir dir;
    MelodyState state;
};

TEST_F(ListSharedWithOthers, MessageWaitsForTheUserWithTheListUnlocked) {
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(10)));
    state.NomerMelOutput = 5;
    bool othersCouldWrite = false;
    std::string appendDuringMessage;
    std::int32_t nomerDuringMessage = 0;
    ReadOutputMelod(state, [&](const std::string& text) {
        EXPECT_EQ(text, NoSuchMelodyLastReadMessage);
        OtherInstance other(OutputFileName);
        othersCouldWrite = other.Lock(LOCK_EX);
        other.LetGo();
        appendDuringMessage = OutcomeOf(Routine::AppendToList);
        nomerDuringMessage = state.NomerMelOutput;
    });
    EXPECT_TRUE(othersCouldWrite);
    EXPECT_EQ(appendDuringMessage, "done");
    EXPECT_EQ(nomerDuringMessage, 5); // lowered only once the message is acknowledged
    EXPECT_EQ(state.NomerMelOutput, 1);
    EXPECT_EQ(state.OutputMelod, MelodyFrom(10));
    EXPECT_FALSE(state.FileOut.IsOpen());
}

TEST_F(ListSharedWithOthers, TakingBackAFailedAppendSparesAnotherInstancesRecord) {
    const std::string before = ListRecord(MelodyFrom(10));
    const std::string othersRecord = ListRecord(MelodyFrom(30));
    WriteBytes(OutputFileName, before);
    // Between our open and our lock another instance appends its record...
    BeforeLockStep otherAppends([&] {
        OtherInstance other(OutputFileName);
        EXPECT_TRUE(other.Lock(LOCK_EX));
        EXPECT_TRUE(other.Write(othersRecord));
    });
    // ...and then our record crosses a file-size limit part way.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = before.size() + othersRecord.size() + 100;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &tight), 0);
    state.MelodNew = MelodyFrom(20);
    std::string outcome = OutcomeOf([&] { AppendMelodNew(state); });
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_EQ(outcome, ExpectedError(EFBIG, OutputFileName));
    EXPECT_EQ(ReadBytes(OutputFileName), before + othersRecord);
}

TEST_F(ListSharedWithOthers, TwentyInstancesAppendingAtOnceAllSucceed) {
    constexpr int Instances = 20;
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int k = 1; k <= Instances; ++k) {
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char none;
            if (::read(gate[0], &none, 1) < 0) // all start when the gate closes
                ::_exit(1);
            MelodyState mine;
            mine.FileOut.Assign(OutputFileName);
            mine.MelodNew = MelodyFrom(k);
            std::string outcome = OutcomeOf([&] { AppendMelodNew(mine); });
            ::_exit(outcome == "done" ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    int failed = 0;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failed;
    }
    EXPECT_EQ(failed, 0);

    // Every record is whole: the list reads back as the twenty melodies.
    EXPECT_EQ(ReadBytes(OutputFileName).size(), Instances * ListRecord(MelodyFrom(1)).size());
    std::set<TMelod> readBack;
    for (int n = 1; n <= Instances; ++n) {
        state.NomerMelOutput = n;
        ReadOutputMelod(state, [](const std::string&) {});
        readBack.insert(state.OutputMelod);
    }
    std::set<TMelod> appended;
    for (int k = 1; k <= Instances; ++k)
        appended.insert(MelodyFrom(k));
    EXPECT_EQ(readBack, appended);
    std::vector<std::string> messages;
    state.NomerMelOutput = Instances + 1;
    ReadOutputMelod(state, [&](const std::string& text) { messages.push_back(text); });
    EXPECT_EQ(state.NomerMelOutput, Instances);
    EXPECT_EQ(messages.size(), 1u);
}

} // namespace
