#pragma once

#include <cstddef>
#include <cstdint>

// Passes over whole groups of groupSize integers in data[pos, end) as long as
// every byte is a separator (0..32) or a digit and no token has more than nine
// digits, so that reading the tokens could neither fail nor give anything
// that matters: a later group overwrites them. A group is passed only when the
// group after it starts within the data, and the last group that could be
// passed is left to be read, so that the group read before any other is
// always stored. pos is left at the start of the first group not passed.
// Returns the number of groups passed (fewer than maxGroups).
std::int64_t ScanPlainGroups(const unsigned char* data, std::size_t& pos, std::size_t end,
                             std::int64_t maxGroups, int groupSize);
