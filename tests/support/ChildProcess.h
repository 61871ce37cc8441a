// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <string>

// Runs body in a forked child and returns the text it returned. A child that
// is still running after the given seconds is ended by its alarm, so a
// routine that hangs fails the test instead of stopping the whole suite.
inline std::string InChildWithin(unsigned seconds, const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe";
    pid_t pid = ::fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        ::close(channel[0]);
        ::alarm(seconds);
        std::string text;
        try {
            text = body();
        } catch (const std::exception& error) {
            text = std::string("exception: ") + error.what();
        }
        std::size_t done = 0;
        while (done < text.size()) {
            ssize_t n = ::write(channel[1], text.data() + done, text.size() - done);
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string text;
    char piece[256];
    ssize_t n;
    while ((n = ::read(channel[0], piece, sizeof piece)) > 0)
        text.append(piece, static_cast<std::size_t>(n));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "still running after " + std::to_string(seconds) + " s";
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return text;
}
