// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// The two ways of classifying a list's bytes, which give the same results.
enum class GroupScanner {
    Portable, // byte by byte: every processor
    Avx2,     // 32 bytes an instruction: x86-64 processors that have AVX2
};

// Whether this processor can run the scanner: the portable one always.
bool CanRunGroupScanner(GroupScanner scanner);

// The scanner the program reads with: AVX2 where the processor has it,
// otherwise the portable one. Tests choose either (TextFile::UseGroupScanner).
GroupScanner FastestGroupScanner();

// Passes over whole groups of groupSize integers in data[pos, end) as long as
// every byte is a separator (0..32) or a digit and no token has more than nine
// digits, so that reading the tokens could neither fail nor give anything
// that matters: a later group overwrites them. A group is passed only when the
// group after it starts within the data, and the last group that could be
// passed is left to be read, so that the group read before any other is
// always stored. pos is left at the start of the first group not passed.
// Returns the number of groups passed (fewer than maxGroups). The scanner
// must be one that CanRunGroupScanner accepts.
std::int64_t ScanPlainGroups(GroupScanner scanner, const unsigned char* data, std::size_t& pos,
                             std::size_t end, std::int64_t maxGroups, int groupSize);

// Counts the tokens that start in data[0, size), size a multiple of 64, as
// long as every byte is plain (a separator other than 26, or a digit) and no
// run of digits is longer than nine; previous holds the digits of the 64
// bytes before data (0 where nothing before counts) and is left holding
// those of the last block counted. Stops before the first block that fails
// and returns false there; true when all of data passed.
bool CountPlainTokens(GroupScanner scanner, const unsigned char* data, std::size_t size,
                      std::int64_t& tokens, std::uint64_t& previous);
