#pragma once

#include <cstdint>

// Ends the play command under way: the request that is sounding returns
// within a few milliseconds with its sound faded out, every later request of
// that command returns at once, and the players make no more. Safe from any
// thread and from a signal handler, since all it does is count up a lock-free
// atomic. A stop asked for while nothing plays is not kept for the next
// command: each command sees only the stops asked for after it began.
void RequestPlaybackStop() noexcept;

// One play command's view of the stop requests. Created when the command's
// output is, it sees the stops asked for from then on.
class PlaybackStop {
  public:
    PlaybackStop() noexcept;
    bool Requested() const noexcept;

  private:
    std::uint32_t start_;
};
