// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// Ends the play command under way: the request that is sounding returns
// within a few milliseconds with its sound faded out, every later request of
// that command returns at once, and the players make no more. A file that
// the command is waiting to open (OpenUnlessStopped) is given up. Safe from
// any thread and from a signal handler, since all it does is count up a
// lock-free atomic and, while such an open waits, open a file. A stop asked
// for while nothing plays is not kept for the next command: each command
// sees only the stops asked for after it began.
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

// open(path, flags) for a file whose open may wait for as long as nobody
// comes: a FIFO opened for writing waits for a reader. A stop that stop sees,
// asked for before the call or while it waits, ends the wait, and the call
// returns -1 with errno EINTR. One such open waits at a time.
int OpenUnlessStopped(const char* path, int flags, const PlaybackStop& stop);
