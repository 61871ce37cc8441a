// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/StartedProgram.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// Collects what the program writes to its two pipes until both are closed.
void Collect(int out, int err, std::string& outText, std::string& errText) {
    // The same index serves a pipe here and its string in texts. Only POLLIN is asked for, but
    // poll also reports a hang-up unasked, so a pipe whose writers are gone wakes the loop and its
    // read returns 0.
    pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
    std::string* texts[2] = {&outText, &errText};
    int open = 2;
    while (open > 0) {
        if (::poll(fds, 2, -1) < 0)
            continue;
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char piece[4096];
            const ssize_t n = ::read(fds[i].fd, piece, sizeof piece);
            if (n > 0) {
                texts[i]->append(piece, static_cast<std::size_t>(n));
            } else {
                ::close(fds[i].fd);
                // poll passes over a negative descriptor, so the pipe still open is waited for
                // alone.
                fds[i].fd = -1;
                --open;
            }
        }
    }
}

} // namespace

// Runs of blanks count as one and quotes mean nothing: `a  "b c"` gives the three words a, "b and
// c".
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// Returns as soon as the reader thread is started, perhaps before the child has reached execv. A
// failure in the child therefore shows only as its exit code: 126 when the folder cannot be
// entered, 127 when execv fails.
StartedProgram::StartedProgram(const std::string& program,
                               const std::vector<std::string>& arguments, const How& how) {
    // Made before the fork: between fork and exec the child only makes
    // system calls, as other threads of the test may hold the heap's lock.
    std::vector<char*> argv;
    // The pointers borrow the callers' strings, which outlive the fork; execv does not write to
    // them.
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& word : arguments)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    int out[2], err[2];
    if (::pipe(out) != 0 || ::pipe(err) != 0)
        return;
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        for (int fd : {out[0], out[1], err[0], err[1]})
            ::close(fd);
        const int in = ::open("/dev/null", O_RDONLY);
        ::dup2(in, 0);
        ::close(in);
        // It starts as from a terminal: every signal at its default, none blocked.
        for (int signal : {SIGINT, SIGTERM, SIGPIPE})
            ::signal(signal, SIG_DFL);
        // The signal mask and ignored signals survive execv, so whatever the test program had set
        // would otherwise pass on to the program.
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (!how.folder.empty() && ::chdir(how.folder.c_str()) != 0)
            ::_exit(126);
        if (how.before)
            how.before();
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(out[1]);
    ::close(err[1]);
    // Reading starts at once, since a program that fills a pipe nobody empties would block. The
    // parent's write ends must be closed by now, or the reader would never see the end. From here
    // until the join, out_ and err_ belong to the thread.
    reader_ = std::thread(Collect, out[0], err[0], std::ref(out_), std::ref(err_));
}

// The kill comes before the join, because the reader returns only when the write ends are closed.
// A std::thread destroyed while still joinable would terminate the test program.
StartedProgram::~StartedProgram() {
    if (pid_ > 0 && !Ended()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
    }
    if (reader_.joinable())
        reader_.join();
}

// A child can be reaped only once, so ended_ remembers it and status_ keeps its status for Finish.
// With WNOHANG, waitpid returns 0 while the program still runs.
bool StartedProgram::Ended() {
    if (ended_)
        return true;
    if (pid_ > 0 && ::waitpid(pid_, &status_, WNOHANG) == pid_)
        ended_ = true;
    return ended_;
}

bool StartedProgram::WaitFor(const std::function<bool()>& condition, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // Checked before Ended, so a condition that already holds counts even if the program has
        // just ended. A limit of zero returns false without checking it.
        if (condition())
            return true;
        if (Ended())
            return false;
        std::this_thread::yield();
    }
    return false;
}

bool StartedProgram::Catches(int signal) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0) {
            // The mask is hexadecimal with signal n at bit n - 1: 4002 has bits 1 and 14 set,
            // which are SIGINT (2) and SIGTERM (15).
            const unsigned long long caught = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (caught >> (signal - 1) & 1) != 0;
        }
    return false;
}

std::vector<StartedProgram::OpenFile> StartedProgram::OpenFiles() const {
    std::vector<OpenFile> files;
    const std::string process = "/proc/" + std::to_string(pid_);
    DIR* dir = ::opendir((process + "/fd").c_str());
    if (dir == nullptr)
        return files;
    while (const dirent* entry = ::readdir(dir)) {
        char target[4096];
        // readlink adds no closing zero, so the string is built from n. The entries "." and ".."
        // are not links; they fail here and are skipped.
        const ssize_t n =
            ::readlink((process + "/fd/" + entry->d_name).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        // "flags:" in octal, as fdinfo gives them.
        int flags = -1;
        std::ifstream info(process + "/fdinfo/" + entry->d_name);
        for (std::string line; std::getline(info, line);)
            if (line.rfind("flags:", 0) == 0)
                flags = static_cast<int>(std::strtol(line.c_str() + 6, nullptr, 8));
        files.push_back({std::string(target, static_cast<std::size_t>(n)), flags});
    }
    ::closedir(dir);
    return files;
}

void StartedProgram::Send(int signal) const {
    ::kill(pid_, signal);
}

VarnelResult StartedProgram::Finish(std::chrono::seconds limit) {
    // A condition that never holds makes this a plain wait for the end or the limit.
    WaitFor([] { return false; }, limit);
    if (!Ended()) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status_, 0);
        ended_ = true;
    }
    // The texts are complete, and free to read from this thread, only after the join.
    if (reader_.joinable())
        reader_.join();
    VarnelResult result;
    result.exitCode = WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
    result.out = out_;
    result.err = err_;
    return result;
}
