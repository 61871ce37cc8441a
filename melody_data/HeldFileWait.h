// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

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

// A file opened and locked at its name, or why it is not.
struct LockedAtName {
    int fd = -1;         // the file, locked; -1 on failure
    int err = 0;         // the errno of the failure
    bool inOpen = false; // the open itself failed (a missing file: ENOENT)
    bool held = false;   // another instance kept it until the deadline
};

// Opens path (flags, with O_CLOEXEC and O_NONBLOCK, so that a FIFO's open
// does not wait) and takes lock kind on it as LockWhenFree does. Another
// program may have replaced the file by a rename while this one waited (as
// an editor or a sync tool saves a file, or another instance replacing it):
// what is read from or written to the file locked would then be stale or
// lost. So once locked, the file must still be the one at the name; if not
// it is let go, and the one the name leads to now is opened and locked,
// within the same deadline. check, given the open descriptor, returns 0 to
// go on or the errno that refuses the file (a FIFO, a folder).
LockedAtName OpenLockedAtName(const std::string& path, int flags, int kind,
                              HeldFileClock::time_point deadline, int (*check)(int fd));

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
