// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>

// Waiting for a file that another instance of the program holds locked.
//
// Two instances that append at the same moment, or one that reads the list
// while another appends, meet on the file's advisory lock (flock): readers
// share it, an append takes it alone. An append takes a few microseconds, so
// rather than fail at once an open tries the lock again every
// HeldFilePollInterval until HeldFileWaitLimit has passed, and only then
// gives up.
//
// Reads of a long list hold the shared lock for some milliseconds each, and
// several instances reading in turns would hold it without a break, so an
// append waiting for it alone would never find it free. Before its lock an
// open therefore passes a turnstile, a lock on one byte far beyond the end
// of the file (an open file description lock, fcntl, which never meets
// flock): an append takes the turnstile and keeps it until it closes the
// file, a read takes it shared and lets go at once. A read that comes while
// an append waits stops at the turnstile, so the append gets the file as
// soon as the reads under way end. An instance that passes no turnstile
// still meets ours on the file's lock.

inline constexpr std::chrono::milliseconds HeldFileWaitLimit{2000};
inline constexpr std::chrono::milliseconds HeldFilePollInterval{5};

using HeldFileClock = std::chrono::steady_clock;

// When a wait for a held file that begins now gives up.
HeldFileClock::time_point HeldFileDeadline();

// Takes the advisory lock kind (LOCK_SH or LOCK_EX) on fd, first passing the
// turnstile as above, waiting as above while another open file holds a lock
// in the way, until deadline. Returns 0 on success, otherwise the errno of
// the last try: EWOULDBLOCK when the file stayed held.
int LockWhenFree(int fd, int kind, HeldFileClock::time_point deadline);

// Whether the deadline has passed.
bool HeldFileWaitOver(HeldFileClock::time_point deadline);

// The points where tests step into opening and reading a file. The program
// never sets them; a default-constructed member means the real behaviour.
// A test sets them before it opens a file and clears them after closing it.
struct TextFileSeams {
    // The monotonic clock the wait is measured on, and the pause between tries.
    std::function<HeldFileClock::time_point()> now;
    std::function<void(std::chrono::milliseconds)> sleep;
    // Runs after a file has been opened and found to be a regular file,
    // before its lock is asked for: where another instance can step in.
    std::function<void()> beforeLock;
    // Takes the place of read(2) for reading a file, with its contract: the
    // bytes read, 0 at the end, or -1 with errno set.
    std::function<ssize_t(int fd, void* buffer, std::size_t count)> read;
};

TextFileSeams& TextFileTestSeams();
