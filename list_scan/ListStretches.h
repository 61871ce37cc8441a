// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "list_scan/PlainGroupScan.h"

// Counting the tokens of a long list on several threads at once. Reading a
// list goes through it from its start, one block after another, and the
// kernel's copy and the scan of each block take one processor's time one
// after the other; cut into stretches that threads of their own read (with
// pread, each into its own buffer) and count, most of a long list is passed
// over in a fraction of that time. A stretch counts only when every byte of
// it is plain, so that reading it token by token could neither fail nor give
// anything but tokens; reading goes on as usual from the stretch where that
// ends (TextFile::FastForwardGroups).

// What one stretch [from, to) of a file holds.
struct StretchCount {
    // The whole stretch was read, every byte is a separator other than 26 or
    // a digit, and no run of digits in it is longer than nine.
    bool plain = false;
    // The tokens that start in it: a digit at its first byte starts one.
    std::int64_t tokens = 0;
    // The digits in a row at its start and at its end (0 to 9 when plain).
    int leadingDigits = 0;
    int trailingDigits = 0;
};

// Where a file of length bytes is cut: into stretches that start on page
// boundaries, `threads` of them or as many more as keep each within a few
// megabytes, then a last, short one of lastStretch bytes or a little more,
// which reading takes up from at the latest. Empty when the file is too
// short to be cut so.
std::vector<std::int64_t> StretchBounds(std::int64_t length, int threads, std::int64_t lastStretch);

// The stretches [bounds[i], bounds[i + 1]) of the open file fd, counted on
// up to `threads` threads, this one among them. A stretch that could not be
// read whole (a failed or an early-ending read) is not plain.
std::vector<StretchCount> CountStretches(int fd, const std::vector<std::int64_t>& bounds,
                                         GroupScanner scanner, int threads);
