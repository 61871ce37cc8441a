#include "sound/PlaybackStop.h"

#include <atomic>

namespace {

// A count rather than a flag, so that nobody has to clear it: a command
// compares it with what it was when the command began.
std::atomic<std::uint32_t> stopRequests{0};
static_assert(std::atomic<std::uint32_t>::is_always_lock_free,
              "a signal handler may only touch a lock-free atomic");

} // namespace

void RequestPlaybackStop() noexcept {
    stopRequests.fetch_add(1, std::memory_order_relaxed);
}

PlaybackStop::PlaybackStop() noexcept : start_(stopRequests.load(std::memory_order_relaxed)) {}

bool PlaybackStop::Requested() const noexcept {
    return stopRequests.load(std::memory_order_relaxed) != start_;
}
