// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/ListStretches.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>

#include "list_scan/ReadBuffer.h"
#include "list_scan/WorkThreads.h"

namespace {

constexpr std::int64_t PageSize = 4096;
constexpr std::size_t StretchBufferSize = std::size_t{1} << 18;
// Stretches of at most a few megabytes, which the threads take one after
// another: a thread that starts late, or runs slower, leaves the others
// more of them, rather than all others waiting for its one long stretch.
constexpr std::int64_t MaxStretch = std::int64_t{4} << 20;
constexpr int MaxPlainDigits = 9;

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

StretchCount CountStretch(int fd, std::int64_t from, std::int64_t to, GroupScanner scanner,
                          unsigned char* buffer) {
    StretchCount count;
    std::uint64_t previous = 0; // nothing before the stretch counts
    // The last bytes seen, for the digits at the stretch's end.
    unsigned char tail[MaxPlainDigits + 1];
    std::size_t tailLength = 0;
    for (std::int64_t at = from; at < to;) {
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::int64_t>(StretchBufferSize, to - at));
        if (!ReadWholeAt(fd, buffer, size, at))
            return {};
        if (at == from)
            while (count.leadingDigits <
                       static_cast<int>(std::min<std::size_t>(size, sizeof tail)) &&
                   IsDigit(buffer[count.leadingDigits]))
                ++count.leadingDigits;
        const std::size_t whole = size / 64 * 64;
        if (!CountPlainTokens(scanner, buffer, whole, count.tokens, previous))
            return {};
        if (whole < size) {
            // The last piece, with blanks after it: they start no token.
            unsigned char last[64] = {};
            std::memcpy(last, buffer + whole, size - whole);
            if (!CountPlainTokens(scanner, last, sizeof last, count.tokens, previous))
                return {};
        }
        const std::size_t kept = std::min(size, sizeof tail);
        const std::size_t stay = std::min(tailLength, sizeof tail - kept);
        std::memmove(tail, tail + tailLength - stay, stay);
        std::memcpy(tail + stay, buffer + size - kept, kept);
        tailLength = stay + kept;
        at += static_cast<std::int64_t>(size);
    }
    while (count.trailingDigits < static_cast<int>(tailLength) &&
           IsDigit(tail[tailLength - 1 - count.trailingDigits]))
        ++count.trailingDigits;
    count.plain = true;
    return count;
}

} // namespace

std::vector<std::int64_t> StretchBounds(std::int64_t length, int threads,
                                        std::int64_t lastStretch) {
    if (threads < 1 || lastStretch < 64)
        return {};
    const std::int64_t cut = (length - lastStretch) / PageSize * PageSize;
    const std::int64_t each = std::min(cut / threads / PageSize * PageSize, MaxStretch);
    if (each < PageSize)
        return {};
    // The stretch before the last short one takes what is left over.
    std::vector<std::int64_t> bounds;
    for (std::int64_t i = 0; i < cut / each; ++i)
        bounds.push_back(i * each);
    bounds.push_back(cut);
    bounds.push_back(length);
    return bounds;
}

std::vector<StretchCount> CountStretches(int fd, const std::vector<std::int64_t>& bounds,
                                         GroupScanner scanner, int threads) {
    const std::size_t stretches = bounds.size() < 2 ? 0 : bounds.size() - 1;
    std::vector<StretchCount> counts(stretches);
    std::atomic<std::size_t> next{0};
    // Each thread takes the next stretch nobody has taken until none is left.
    auto work = [&] {
        PageAlignedBuffer buffer;
        try {
            buffer = AllocatePageAligned(StretchBufferSize);
        } catch (const std::bad_alloc&) {
            return; // the others take the stretches, or they stay uncounted
        }
        for (std::size_t i; (i = next.fetch_add(1)) < stretches;)
            counts[i] = CountStretch(fd, bounds[i], bounds[i + 1], scanner, buffer.get());
    };
    RunOnThreads(threads, stretches, work);
    return counts;
}
