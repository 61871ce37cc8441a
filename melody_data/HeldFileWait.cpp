#include "melody_data/HeldFileWait.h"

#include <sys/file.h>

#include <cerrno>
#include <thread>

TextFileSeams& TextFileTestSeams() {
    static TextFileSeams seams;
    return seams;
}

namespace {

std::chrono::steady_clock::time_point Now() {
    const TextFileSeams& seams = TextFileTestSeams();
    return seams.now ? seams.now() : std::chrono::steady_clock::now();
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

} // namespace

int LockWhenFree(int fd, int kind) {
    const auto deadline = Now() + HeldFileWaitLimit;
    for (;;) {
        int err = TryLock(fd, kind);
        if (err != EWOULDBLOCK || Now() >= deadline)
            return err;
        Pause(HeldFilePollInterval);
    }
}
