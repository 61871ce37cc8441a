// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/PlaybackStop.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace {

// A count rather than a flag, so that nobody has to clear it: a command
// compares it with what it was when the command began.
std::atomic<std::uint32_t> stopRequests{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

// The FIFO an open waits on, and the reader a stop opened on it. An open of
// a FIFO for writing ends once a reader has opened it, and a signal handler
// that returns restarts it; so a stop ends the wait by opening the FIFO for
// reading itself (without waiting: O_NONBLOCK), and keeps that end open
// until the wait has seen it, since a restarted open would wait again for
// a reader that had come and gone.
std::atomic<const char*> waitingOn{nullptr};
std::atomic<int> stopsReader{-1};
static_assert(std::atomic<const char*>::is_always_lock_free &&
                  std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

void ReleaseWaitingOpen() noexcept {
    const char* path = waitingOn.load();
    if (path == nullptr || stopsReader.load() >= 0)
        return;
    const int saved = errno;
    const int reader = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    int none = -1;
    if (reader >= 0 && !stopsReader.compare_exchange_strong(none, reader))
        ::close(reader); // another stop got there first
    errno = saved;
}

} // namespace

void RequestPlaybackStop() noexcept {
    stopRequests.fetch_add(1, std::memory_order_relaxed);
    ReleaseWaitingOpen();
}

PlaybackStop::PlaybackStop() noexcept : start_(stopRequests.load(std::memory_order_relaxed)) {}

bool PlaybackStop::Requested() const noexcept {
    return stopRequests.load(std::memory_order_relaxed) != start_;
}

int OpenUnlessStopped(const char* path, int flags, const PlaybackStop& stop) {
    // Published before the stop is looked at: a stop that comes after the
    // look finds the path and lets the open through.
    waitingOn.store(path);
    int fd = -1;
    if (!stop.Requested())
        fd = ::open(path, flags);
    const int err = errno;
    waitingOn.store(nullptr);
    const int reader = stopsReader.exchange(-1);
    if (reader >= 0)
        ::close(reader);
    if (stop.Requested()) {
        if (fd >= 0)
            ::close(fd);
        errno = EINTR;
        return -1;
    }
    errno = err;
    return fd;
}
