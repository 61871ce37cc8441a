// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/PlainGroupParse.h"

namespace {

constexpr unsigned char EndOfFileByte = 26;

bool IsPlainSeparator(unsigned char c) {
    return c <= 32 && c != EndOfFileByte;
}

} // namespace

std::int64_t ParsePlainGroups(const unsigned char* data, std::size_t& pos, std::size_t end,
                              std::int64_t maxGroups, int groupSize, std::int32_t* out,
                              std::size_t* lastGroupAt) {
    std::int64_t groups = 0;
    while (groups < maxGroups) {
        std::int32_t* values = out + groups * groupSize;
        std::size_t p = pos;
        int t = 0;
        for (; t < groupSize; ++t) {
            while (p < end && IsPlainSeparator(data[p]))
                ++p;
            const std::size_t start = p;
            std::uint32_t value = 0;
            unsigned digit;
            while (p < end && (digit = static_cast<unsigned>(data[p]) - '0') <= 9) {
                value = value * 10 + digit;
                ++p;
                if (p - start > 9)
                    return groups;
            }
            // No digit (the end, or a byte that only the full reader takes),
            // or a token that may go on past the data or into such a byte.
            if (p == start || p == end || !IsPlainSeparator(data[p]))
                return groups;
            values[t] = static_cast<std::int32_t>(value);
        }
        if (lastGroupAt != nullptr)
            *lastGroupAt = pos;
        pos = p;
        ++groups;
    }
    return groups;
}
