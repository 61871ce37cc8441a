// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/RunVarnel.h"

// A program started in the background, for tests that act on it while it
// runs: they wait for what it has come to (a handler installed, a file
// open), then signal it, and take its end. Its output and errors are
// captured through pipes, so that a file-size limit on it cannot touch them.
class StartedProgram {
  public:
    struct How {
        std::string folder; // where it runs; the current directory when empty
        std::function<void()>
            before; // runs in the child just before the program, as root would drop its rights
    };

    StartedProgram(const std::string& program, const std::vector<std::string>& arguments,
                   const How& how);
    ~StartedProgram(); // a program still running is killed
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t Pid() const { return pid_; }

    // Checks condition again and again while the program runs, for at most
    // limit (a guard against a program that hangs, not a pause): true once it
    // holds, false when the program ended or the limit passed first.
    bool WaitFor(const std::function<bool()>& condition,
                 std::chrono::seconds limit = std::chrono::seconds(20));
    // The program has a handler of its own for the signal.
    bool Catches(int signal) const;
    // The program's open descriptors: where each leads, as the kernel names
    // it ("/folder/#1234 (deleted)" for a file without a name), and the flags
    // it was opened with.
    struct OpenFile {
        std::string path;
        int flags;
    };
    std::vector<OpenFile> OpenFiles() const;

    void Send(int signal) const;
    // Waits for the end, for at most limit; a program still running then is
    // killed, and the result's exitCode is -1, as for a program that a signal
    // ended.
    VarnelResult Finish(std::chrono::seconds limit = std::chrono::seconds(20));

  private:
    bool Ended();

    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
    std::string out_, err_;
    std::thread reader_;
};

// The blank-separated words of text, as a program's arguments.
std::vector<std::string> Words(const std::string& text);
