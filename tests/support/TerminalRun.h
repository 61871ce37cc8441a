// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <string>
#include <vector>

// What a program run on a terminal of its own showed there, and how it ended.
struct TerminalResult {
    std::string seen;
    int exitCode = -1; // -1 when it did not exit (a signal ended it)
};

struct TerminalRun {
    // Once this has been seen on the terminal the program is sent SIGINT,
    // as Ctrl+C does; empty: it runs to its end.
    std::string interruptOnceSeen = "";
    // Run in the child before the program starts: where its output goes
    // instead, the processors it may run on.
    std::function<void()> inChild = {};
};

// Runs the program words[0] with the words after it on a new pseudo-terminal
// (its standard input, output and error) and reads the terminal until it is
// closed, which it is once the program has ended.
TerminalResult RunOnTerminal(const std::vector<std::string>& words, const TerminalRun& how = {});
