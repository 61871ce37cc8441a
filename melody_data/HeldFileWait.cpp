// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/HeldFileWait.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <thread>

TextFileSeams& TextFileTestSeams() {
    static TextFileSeams seams;
    return seams;
}

namespace {

HeldFileClock::time_point Now() {
    const TextFileSeams& seams = TextFileTestSeams();
    return seams.now ? seams.now() : HeldFileClock::now();
}

void Pause(std::chrono::milliseconds interval) {
    const TextFileSeams& seams = TextFileTestSeams();
    if (seams.sleep)
        seams.sleep(interval);
    else
        std::this_thread::sleep_for(interval);
}

// The turnstile's byte: no file of melodies comes near it, and a lock
// beyond the end of a file is allowed.
constexpr off_t TurnstileByte = std::numeric_limits<off_t>::max() - 1;

// 0, or EWOULDBLOCK while another open file holds the turnstile in the way.
// The turnstile only makes the wait fair: where it cannot be had (a system
// without open file description locks, a file system without byte-range
// locks) it is passed as free, and the file's own lock alone decides.
int TryTurnstile(int fd, short type) {
    struct flock range {};
    range.l_type = type;
    range.l_whence = SEEK_SET;
    range.l_start = TurnstileByte;
    range.l_len = 1;
    int result;
    do {
        result = ::fcntl(fd, F_OFD_SETLK, &range);
    } while (result != 0 && errno == EINTR);
    return result != 0 && (errno == EAGAIN || errno == EACCES) ? EWOULDBLOCK : 0;
}

int TryLock(int fd, int kind) {
    int result;
    do {
        result = ::flock(fd, kind | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Tries step until it no longer finds the file held, or until the deadline.
template <class Step> int WhenFree(Step step, HeldFileClock::time_point deadline) {
    for (;;) {
        int err = step();
        if (err != EWOULDBLOCK || Now() >= deadline)
            return err;
        Pause(HeldFilePollInterval);
    }
}

} // namespace

HeldFileClock::time_point HeldFileDeadline() {
    return Now() + HeldFileWaitLimit;
}

bool HeldFileWaitOver(HeldFileClock::time_point deadline) {
    return Now() >= deadline;
}

int LockWhenFree(int fd, int kind, HeldFileClock::time_point deadline) {
    const bool alone = kind == LOCK_EX;
    // An append keeps the turnstile until it closes the file; a read only
    // passes it.
    int err = WhenFree([&] { return TryTurnstile(fd, alone ? F_WRLCK : F_RDLCK); }, deadline);
    if (err != 0)
        return err;
    if (!alone)
        (void)TryTurnstile(fd, F_UNLCK);
    return WhenFree([&] { return TryLock(fd, kind); }, deadline);
}

namespace {

// Whether fd is still the file at path.
bool StillAtPath(int fd, const std::string& path) {
    struct stat opened {};
    struct stat atPath {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &atPath) == 0 &&
           opened.st_dev == atPath.st_dev && opened.st_ino == atPath.st_ino;
}

} // namespace

LockedAtName OpenLockedAtName(const std::string& path, int flags, int kind,
                              HeldFileClock::time_point deadline, int (*check)(int fd)) {
    LockedAtName result;
    for (;;) {
        const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            result.err = errno;
            result.inOpen = true;
            return result;
        }
        int err = check(fd);
        if (err == 0) {
            if (TextFileTestSeams().beforeLock)
                TextFileTestSeams().beforeLock();
            err = LockWhenFree(fd, kind, deadline);
            if (err == 0 && StillAtPath(fd, path)) {
                result.fd = fd;
                return result;
            }
        }
        ::close(fd);
        if (err != 0) {
            result.err = err;
            result.held = err == EWOULDBLOCK;
            return result;
        }
        // A name that keeps leading elsewhere is as good as held.
        if (HeldFileWaitOver(deadline)) {
            result.err = EWOULDBLOCK;
            result.held = true;
            return result;
        }
    }
}
