// SPDX-License-Identifier: GPL-3.0-or-later
// What an export file leaves when its process is killed, how it tells the
// temporaries that killed processes left from those in use, how several
// exports change together, and how a stop ends one that waits.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "sound/ExportFile.h"
#include "sound/PlaybackStop.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/IgnoreResult.h"
#include "tests/support/TempWorkDir.h"

namespace {

// The names in a folder, sorted.
std::vector<std::string> Names(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

bool IsTemporary(const std::string& name) {
    return name.rfind(ExportFile::TemporaryPrefix, 0) == 0;
}

// Sets the seams for the guard's lifetime.
class WithoutUnnamedFiles {
  public:
    explicit WithoutUnnamedFiles(bool without) {
        ExportFileTestSeams().withoutUnnamedFiles = without;
    }
    ~WithoutUnnamedFiles() { ExportFileTestSeams().withoutUnnamedFiles = false; }
    WithoutUnnamedFiles(const WithoutUnnamedFiles&) = delete;
    WithoutUnnamedFiles& operator=(const WithoutUnnamedFiles&) = delete;
};

// An export in a process of its own, which makes its file, writes half of
// it and says so, then waits: to be killed, or told to finish ('c').
class ExportingProcess {
  public:
    ExportingProcess(const std::string& target, bool withoutUnnamedFiles) {
        int commands[2], replies[2];
        if (::pipe(commands) != 0 || ::pipe(replies) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(commands[1]);
            ::close(replies[0]);
            ExportFileTestSeams().withoutUnnamedFiles = withoutUnnamedFiles;
            char reply = 'f';
            char command = 0;
            try {
                ExportFile file(target);
                file.Write("the new ", 8);
                reply = 'w';
                IgnoreResult(::write(replies[1], &reply, 1));
                if (::read(commands[0], &command, 1) == 1 && command == 'c') {
                    file.Write("export", 6);
                    file.Commit();
                    reply = 'c';
                }
            } catch (...) {
                reply = 'f';
            }
            IgnoreResult(::write(replies[1], &reply, 1));
            ::_exit(0);
        }
        ::close(commands[0]);
        ::close(replies[1]);
        commands_ = commands[1];
        replies_ = replies[0];
    }
    ~ExportingProcess() {
        ::close(commands_);
        ::close(replies_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ExportingProcess(const ExportingProcess&) = delete;
    ExportingProcess& operator=(const ExportingProcess&) = delete;

    // 'w' once the file is half written, 'c' once committed, 'f' for a failure.
    char Reply() {
        char reply = 0;
        return ::read(replies_, &reply, 1) == 1 ? reply : '?';
    }
    void Finish() { IgnoreResult(::write(commands_, "c", 1)); }
    void Kill() {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

  private:
    pid_t pid_ = -1;
    int commands_ = -1;
    int replies_ = -1;
};

struct KillCase {
    const char* name;
    bool targetExists;
    bool withoutUnnamedFiles;
};

void PrintTo(const KillCase& c, std::ostream* os) {
    *os << c.name;
}

class KilledExport : public ::testing::TestWithParam<KillCase> {
  protected:
    TempFolder temp;
};

// SIGKILL half way through an export: a file without a name goes with the
// process. A named temporary stays behind, and the next export to the folder
// removes it.
TEST_P(KilledExport, LeavesNothingOnceTheFolderIsExportedToAgain) {
    const KillCase& c = GetParam();
    const std::string target = temp.File("out.mid");
    if (c.targetExists)
        WriteBytes(target, "the previous export");
    const std::vector<std::string> before = Names(temp.Path());

    ExportingProcess exporting(target, c.withoutUnnamedFiles);
    ASSERT_EQ(exporting.Reply(), 'w');
    const std::vector<std::string> whileWriting = Names(temp.Path());
    exporting.Kill();
    const std::vector<std::string> afterTheKill = Names(temp.Path());
    if (c.withoutUnnamedFiles) {
        ASSERT_EQ(whileWriting.size(), before.size() + 1);
        EXPECT_EQ(afterTheKill, whileWriting);
    } else {
        EXPECT_EQ(whileWriting, before);
        EXPECT_EQ(afterTheKill, before);
    }
    if (c.targetExists) {
        EXPECT_EQ(ReadBytes(target), "the previous export");
    }

    {
        const WithoutUnnamedFiles seams(c.withoutUnnamedFiles);
        ExportFile next(temp.File("other.mid"));
        std::vector<std::string> withNext = Names(temp.Path());
        withNext.erase(std::remove_if(withNext.begin(), withNext.end(), IsTemporary),
                       withNext.end());
        EXPECT_EQ(withNext, before);
        EXPECT_EQ(Names(temp.Path()).size(), before.size() + (c.withoutUnnamedFiles ? 1 : 0));
    }
    EXPECT_EQ(Names(temp.Path()), before);
}

INSTANTIATE_TEST_SUITE_P(Table, KilledExport,
                         ::testing::Values(KillCase{"new_target", false, false},
                                           KillCase{"old_target", true, false},
                                           KillCase{"new_target_named_temporary", false, true},
                                           KillCase{"old_target_named_temporary", true, true}),
                         [](const ::testing::TestParamInfo<KillCase>& info) {
                             return std::string(info.param.name);
                         });

// Of the temporaries in a folder only those that no process holds go: one
// that a live export writes stays and becomes its target, and one named as
// earlier versions name theirs, which hold no lock, is left alone.
TEST(ExportFileTest, OnlyTheTemporariesOfKilledExportsAreRemoved) {
    TempFolder temp;
    const std::string oldStyle = temp.File(".varnel-export-AbCdEf");
    WriteBytes(oldStyle, "an earlier version's temporary");
    ExportingProcess alive(temp.File("alive.mid"), true);
    ASSERT_EQ(alive.Reply(), 'w');
    {
        ExportingProcess killed(temp.File("killed.mid"), true);
        ASSERT_EQ(killed.Reply(), 'w');
        killed.Kill();
    }
    ASSERT_EQ(Names(temp.Path()).size(), 3u);

    const WithoutUnnamedFiles seams(true);
    ExportFile next(temp.File("next.mid"));
    std::vector<std::string> names = Names(temp.Path());
    EXPECT_EQ(names.size(), 3u); // the live one's, the earlier version's, and next's
    EXPECT_NE(std::find(names.begin(), names.end(), ".varnel-export-AbCdEf"), names.end());

    alive.Finish();
    EXPECT_EQ(alive.Reply(), 'c');
    EXPECT_EQ(ReadBytes(temp.File("alive.mid")), "the new export");
    names = Names(temp.Path());
    EXPECT_EQ(std::count_if(names.begin(), names.end(), IsTemporary), 2); // old-style and next's
}

// Two exports committed together: when the second cannot be put in place,
// the first target has not changed either; otherwise both have.
TEST(ExportFileTest, ExportsCommittedTogetherChangeBothOrNeither) {
    for (bool secondFails : {true, false}) {
        SCOPED_TRACE(secondFails ? "the second fails" : "both succeed");
        TempFolder temp;
        std::filesystem::create_directory(temp.Path() / "a");
        std::filesystem::create_directory(temp.Path() / "b");
        const std::string first = temp.File("a/first.svg");
        const std::string second = temp.File("b/second.png");
        WriteBytes(first, "the previous picture");
        ExportFile one(first);
        ExportFile two(second);
        one.Write("the new picture", 15);
        two.Write("the new picture", 15);
        // The second's folder goes before its file has a name there.
        if (secondFails)
            std::filesystem::remove(temp.Path() / "b");
        if (secondFails) {
            EXPECT_THROW(CommitTogether({&one, &two}), EInOutError);
        } else {
            CommitTogether({&one, &two});
        }
        EXPECT_EQ(ReadBytes(first), secondFails ? "the previous picture" : "the new picture");
        EXPECT_EQ(Names(temp.Path() / "a"), std::vector<std::string>{"first.svg"});
        if (!secondFails) {
            EXPECT_EQ(ReadBytes(second), "the new picture");
        }
    }
}

// Standard output, for the duration of the object, is a file of the test's.
class StandardOutputTo {
  public:
    explicit StandardOutputTo(const std::string& path)
        : saved_(::dup(STDOUT_FILENO)),
          file_(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        EXPECT_GE(saved_, 0);
        EXPECT_GE(file_, 0);
        EXPECT_EQ(::dup2(file_, STDOUT_FILENO), STDOUT_FILENO);
    }
    ~StandardOutputTo() {
        ::dup2(saved_, STDOUT_FILENO);
        ::close(saved_);
        ::close(file_);
    }

  private:
    int saved_;
    int file_;
};

// "-" gathers the export and writes it to standard output only when it is
// committed, with the others: one that fails, or is never committed, writes
// nothing there, and no file named "-" is made.
TEST(ExportFileTest, AHyphenIsStandardOutputWrittenOnceComplete) {
    TempWorkDir dir;
    {
        StandardOutputTo output("out");
        ExportFile standard(ExportFile::StandardStream);
        standard.Write("the picture", 11);
        EXPECT_EQ(ReadBytes("out"), "") << "nothing before the commit";
        ExportFile other("other.svg");
        other.Write("x", 1);
        CommitTogether({&standard, &other});
    }
    EXPECT_EQ(ReadBytes("out"), "the picture");
    EXPECT_EQ(ReadBytes("other.svg"), "x");
    {
        StandardOutputTo output("uncommitted");
        ExportFile standard(ExportFile::StandardStream);
        standard.Write("never", 5);
    }
    EXPECT_EQ(ReadBytes("uncommitted"), "");
    {
        StandardOutputTo output("failed");
        std::filesystem::create_directory("gone");
        ExportFile standard(ExportFile::StandardStream);
        ExportFile other("gone/other.svg");
        standard.Write("never", 5);
        std::filesystem::remove("gone");
        EXPECT_THROW(CommitTogether({&standard, &other}), EInOutError);
    }
    EXPECT_EQ(ReadBytes("failed"), "");
    EXPECT_FALSE(std::filesystem::exists("-"));
}

// Whether thread tid of this process is in openat(2) now.
bool InOpen(pid_t tid) {
    std::ifstream syscall("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_openat || number == SYS_open;
}

// Nobody reads the FIFO: the export's open waits for a reader until a stop,
// which ends it with ExportStopped; and a write after a stop is not made.
TEST(ExportFileTest, AStopEndsTheWaitForAFifosReaderAndEveryWrite) {
    TempFolder temp;
    const std::string fifo = temp.File("out.mid");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const PlaybackStop stop;
    const pid_t self = static_cast<pid_t>(::syscall(SYS_gettid));
    bool sawTheWait = false;
    std::thread stopper([&] {
        // Stops once the export waits in its open, or at the latest after
        // a guard that only a hang reaches.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!(sawTheWait = InOpen(self)) && std::chrono::steady_clock::now() < guard)
            std::this_thread::yield();
        RequestPlaybackStop();
    });
    EXPECT_THROW(ExportFile(fifo, stop), ExportStopped);
    stopper.join();
    EXPECT_TRUE(sawTheWait);

    const std::string target = temp.File("out.svg");
    WriteBytes(target, "the previous picture");
    const PlaybackStop later;
    ExportFile file(target, later);
    file.Write("the new ", 8);
    RequestPlaybackStop();
    EXPECT_THROW(file.Write("picture", 7), ExportStopped);
    EXPECT_EQ(ReadBytes(target), "the previous picture");
}

} // namespace
