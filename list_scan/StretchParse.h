// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

// Reading a long stretch of a list into its numbers on several threads at
// once: each thread reads a part of it (with pread, into a buffer of its
// own) and parses the tokens that start in that part. Only where every byte
// is plain, so that reading it token by token could neither fail nor give
// anything but these numbers; the caller reads anything else as usual.

// What one part [from, to) of a file holds.
struct ParsedPart {
    // Every byte of the part is a separator other than 26 or a digit, no
    // token that starts in it has more than nine digits or a value above
    // 254, and a separator other than 26 follows each within the file.
    bool plain = false;
    // The tokens that start in the part (a digit at its first byte starts
    // one unless a digit stands before it), one byte each.
    std::vector<std::uint8_t> values;
    // The places in the file right after the last tokens of the part, up
    // to LastEnds of them, the last one last.
    std::vector<std::int64_t> lastEnds;
    static constexpr std::size_t LastEnds = 64;
};

// The parts [bounds[i], bounds[i + 1]) of the open file fd, parsed on up to
// `threads` threads, this one among them. A part whose bytes (or the ten
// after it) could not be read is not plain.
std::vector<ParsedPart> ParseParts(int fd, const std::vector<std::int64_t>& bounds, int threads);
