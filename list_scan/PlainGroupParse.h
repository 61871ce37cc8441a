// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>

// Reads whole groups of groupSize integers from data[pos, end) into out, as
// long as reading them token by token could neither fail nor depend on what
// lies beyond end: every byte up to a group's last token is a separator
// other than 26 or a digit, no token has more than nine digits, and a
// separator other than 26 follows the last token within the data. pos is
// left after the last token of the last group read, and lastGroupAt (when
// not null) at the place reading of that group began. Returns the number of
// groups read, at most maxGroups; out must hold maxGroups * groupSize values.
std::int64_t ParsePlainGroups(const unsigned char* data, std::size_t& pos, std::size_t end,
                              std::int64_t maxGroups, int groupSize, std::int32_t* out,
                              std::size_t* lastGroupAt);
