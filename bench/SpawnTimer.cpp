// SPDX-License-Identifier: GPL-3.0-or-later
// Runs several commands in turns and prints the median wall-clock time of
// each, from the spawn to the reaped exit, in nanoseconds, one line per
// command in the order given. Taking turns round by round spreads any drift of
// the machine over all of them, so their ratios can be compared.
//
//   bench_spawn_timer ROUNDS COMMAND [ARGS] [-- COMMAND [ARGS]]...
//
// The commands' output goes to /dev/null; one that fails ends the run.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <vector>

extern char** environ;

namespace {

long long NowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Nanoseconds that one run of argv took; -1 when it did not exit with 0.
long long TimeOneRun(std::vector<char*>& argv) {
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const long long start = NowNs();
    pid_t pid = 0;
    const int failed = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (failed != 0)
        return -1;
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    const long long end = NowNs();
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? end - start : -1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: bench_spawn_timer ROUNDS COMMAND [ARGS] [-- COMMAND [ARGS]]...\n",
                   stderr);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::vector<char*>> commands(1);
    for (int i = 2; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            commands.back().push_back(nullptr);
            commands.emplace_back();
        } else {
            commands.back().push_back(argv[i]);
        }
    }
    commands.back().push_back(nullptr);
    std::vector<std::vector<long long>> times(commands.size());
    // The first round only brings the programs and their libraries into the
    // page cache.
    for (int round = 0; round <= rounds; ++round) {
        for (std::size_t c = 0; c < commands.size(); ++c) {
            const long long ns = TimeOneRun(commands[c]);
            if (ns < 0) {
                std::fprintf(stderr, "bench_spawn_timer: %s failed\n", commands[c][0]);
                return 1;
            }
            if (round > 0)
                times[c].push_back(ns);
        }
    }
    for (std::vector<long long>& t : times) {
        std::nth_element(t.begin(), t.begin() + t.size() / 2, t.end());
        std::printf("%lld\n", t[t.size() / 2]);
    }
    return 0;
}
