#include "melody_data/HeldFileWait.h"

#include <sys/file.h>

#include <cerrno>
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
    return WhenFree([&] { return TryLock(fd, kind); }, deadline);
}
