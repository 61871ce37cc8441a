// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TerminalRun.h"

#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

// Forks the program onto a pseudo-terminal, gathers what it shows until reading ends, then reaps
// it for its exit code.
TerminalResult RunOnTerminal(const std::vector<std::string>& words, const TerminalRun& how) {
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t pid = ::forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0)
        return {};
    if (pid == 0) {
        if (how.inChild)
            how.inChild();
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    TerminalResult result;
    char buffer[4096];
    bool sent = false;
    for (;;) {
        const ssize_t n = ::read(terminal, buffer, sizeof buffer);
        // On Linux the read fails with EIO, rather than returning 0, once the program's side is
        // closed, so both end the loop.
        if (n <= 0)
            break; // the terminal is closed once the program has ended
        result.seen.append(buffer, static_cast<std::size_t>(n));
        // All the text so far is searched after each read, so words split between two reads are
        // still found; sent limits this to one SIGINT.
        if (!sent && !how.interruptOnceSeen.empty() &&
            result.seen.find(how.interruptOnceSeen) != std::string::npos) {
            ::kill(pid, SIGINT);
            sent = true;
        }
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    ::close(terminal);
    return result;
}
