// SPDX-License-Identifier: GPL-3.0-or-later
// Appends among instances that read the list one after another without a
// break: a waiting append gets the list as soon as the reads under way end,
// because reads that come while it waits wait behind it.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "melody_data/HeldFileWait.h"
#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/RoutineOutcome.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/IgnoreResult.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Another instance of the program, in a process of its own, that opens the
// list for reading when told ('r') and closes it when told ('c'). It answers
// each command with a line: "locked SIZE" once it holds the list (SIZE the
// list's length then), "closed", or "failed"; and "waiting" the first time
// an open finds the list held, before it tries again. It waits on the real
// clock, as any other instance does.
class ReadingInstance {
  public:
    ReadingInstance() {
        int commands[2], replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(replies[0]);
            Serve(commands[0], replies[1]);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
    }
    ~ReadingInstance() {
        ::close(commands_);
        ::close(replies_);
        int status = 0;
        if (pid_ > 0)
            ::waitpid(pid_, &status, 0);
    }
    ReadingInstance(const ReadingInstance&) = delete;
    ReadingInstance& operator=(const ReadingInstance&) = delete;

    void Tell(char command) { IgnoreResult(::write(commands_, &command, 1)); }
    std::string Reply() {
        std::string line;
        char c;
        while (::read(replies_, &c, 1) == 1 && c != '\n')
            line += c;
        return line;
    }

  private:
    [[noreturn]] static void Serve(int commands, int replies) {
        const auto say = [replies](const std::string& line) {
            const std::string text = line + '\n';
            IgnoreResult(::write(replies, text.data(), text.size()));
        };
        bool toldWaiting = false;
        TextFileSeams& seams = TextFileTestSeams();
        seams = TextFileSeams{};
        seams.sleep = [&](std::chrono::milliseconds pause) {
            if (!toldWaiting)
                say("waiting");
            toldWaiting = true;
            std::this_thread::sleep_for(pause);
        };
        TextFile list;
        list.Assign(OutputFileName);
        char command;
        while (::read(commands, &command, 1) == 1) {
            if (command == 'r') {
                toldWaiting = false;
                try {
                    list.Reset();
                    struct stat info {};
                    ::stat(OutputFileName, &info);
                    say("locked " + std::to_string(info.st_size));
                } catch (const EInOutError&) {
                    say("failed");
                }
            } else if (command == 'c') {
                list.Abandon();
                say("closed");
            }
        }
        ::_exit(0);
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    int replies_ = -1;
};

class ReaderCrowd : public ::testing::Test {
  protected:
    TempWorkDir dir;
};

TEST_F(ReaderCrowd, AnAppendIsNotKeptOutByReadsThatOverlap) {
    const std::string before = ListRecord(MelodyFrom(10));
    WriteBytes(OutputFileName, before);
    ReadingInstance readers[2];
    readers[0].Tell('r');
    ASSERT_EQ(readers[0].Reply(), "locked " + std::to_string(before.size()));

    // Each time the append finds the list held, one reader opens the list
    // while the other still holds it, and only then the other closes it:
    // the list is never without a reader unless a reader waits.
    FakeLockClock clock;
    std::vector<std::string> opened;
    int holding = 0;
    clock.onPause = [&](std::chrono::milliseconds) {
        if (holding < 0)
            return;
        ReadingInstance& next = readers[1 - holding];
        next.Tell('r');
        const std::string reply = next.Reply();
        opened.push_back(reply);
        readers[holding].Tell('c');
        EXPECT_EQ(readers[holding].Reply(), "closed");
        holding = reply == "waiting" ? -1 : 1 - holding;
    };
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.MelodNew = MelodyFrom(20);
    const std::string outcome = OutcomeOf([&] { AppendMelodNew(state); });

    EXPECT_EQ(outcome, "done");
    // The reader that came while the append waited waited behind it...
    EXPECT_EQ(opened, std::vector<std::string>{"waiting"});
    EXPECT_LE(clock.Pauses(), 2);
    const std::string after = before + ListRecord(MelodyFrom(20));
    EXPECT_EQ(ReadBytes(OutputFileName), after);
    // ...and read the list once the append had let go of it.
    if (!opened.empty() && opened.back() == "waiting") {
        EXPECT_EQ(readers[1].Reply(), "locked " + std::to_string(after.size()));
    }
}

// Eight instances read the last melody of a long list over and over, in
// processes of their own, while this one appends: every append succeeds.
TEST_F(ReaderCrowd, EightReadersInALoopKeepOutNoAppend) {
    constexpr int Readers = 8;
    constexpr int Appends = 14;
    // 100,000 melodies (19 MB): a read holds the list for some milliseconds.
    std::string list;
    const std::string record = ListRecord(MelodyFrom(1));
    for (int k = 0; k < 100'000; ++k)
        list += record;
    WriteBytes(OutputFileName, list);

    int stop[2], started[2];
    ASSERT_EQ(::pipe(stop), 0);
    ASSERT_EQ(::pipe(started), 0);
    std::vector<pid_t> readers;
    for (int r = 0; r < Readers; ++r) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(stop[1]);
            ::close(started[0]);
            // Reads until the test closes the pipe; says when it has read once.
            MelodyState mine;
            mine.FileOut.Assign(OutputFileName);
            bool told = false;
            for (;;) {
                mine.NomerMelOutput = INT32_MAX;
                (void)OutcomeOf([&] { ReadOutputMelod(mine, [](const std::string&) {}); });
                if (!told)
                    IgnoreResult(::write(started[1], "r", 1));
                told = true;
                pollfd end{stop[0], POLLIN, 0};
                if (::poll(&end, 1, 0) != 0)
                    ::_exit(0);
            }
        }
        readers.push_back(pid);
    }
    ::close(stop[0]);
    ::close(started[1]);
    // Every reader is under way before the first append.
    char one;
    for (int r = 0; r < Readers; ++r)
        ASSERT_EQ(::read(started[0], &one, 1), 1);
    ::close(started[0]);

    std::vector<std::string> outcomes;
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    for (int k = 1; k <= Appends; ++k) {
        state.MelodNew = MelodyFrom(k);
        outcomes.push_back(OutcomeOf([&] { AppendMelodNew(state); }));
    }
    ::close(stop[1]);
    for (pid_t pid : readers) {
        int status = 0;
        ::waitpid(pid, &status, 0);
    }

    EXPECT_EQ(outcomes, std::vector<std::string>(Appends, "done"));
    std::string appended;
    for (int k = 1; k <= Appends; ++k)
        appended += ListRecord(MelodyFrom(k));
    EXPECT_EQ(ReadBytes(OutputFileName), list + appended);
}

} // namespace
