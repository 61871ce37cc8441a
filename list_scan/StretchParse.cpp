// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/StretchParse.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

namespace {

constexpr unsigned char EndOfFileByte = 26;
constexpr int MaxPlainDigits = 9;
constexpr int Narrowest = 255; // values from here on take more than a byte

bool IsPlainSeparator(unsigned char c) {
    return c <= 32 && c != EndOfFileByte;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

bool ReadWhole(int fd, unsigned char* buffer, std::size_t size, std::int64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}

ParsedPart ParsePart(int fd, std::int64_t from, std::int64_t to, std::vector<unsigned char>& bytes) {
    ParsedPart part;
    // The byte before the part, to tell whether a digit at its start goes on
    // from there, and the bytes after it that a token starting in it may take.
    const std::int64_t first = from > 0 ? from - 1 : 0;
    const std::int64_t last = to + MaxPlainDigits + 1;
    bytes.resize(static_cast<std::size_t>(last - first));
    if (!ReadWhole(fd, bytes.data(), bytes.size(), first))
        return {};
    const unsigned char* data = bytes.data();
    std::size_t i = static_cast<std::size_t>(from - first);
    const std::size_t end = static_cast<std::size_t>(to - first);
    const std::size_t size = bytes.size();
    if (from > 0 && IsDigit(data[i - 1]))
        while (i < end && IsDigit(data[i]))
            ++i;
    part.values.reserve((end - i) / 2);
    std::int64_t ends[ParsedPart::LastEnds];
    std::size_t tokens = 0;
    while (i < end) {
        const unsigned char c = data[i];
        if (IsPlainSeparator(c)) {
            ++i;
            continue;
        }
        if (!IsDigit(c))
            return {};
        const std::size_t start = i;
        unsigned value = 0;
        while (i < size && IsDigit(data[i]) && i - start <= MaxPlainDigits)
            value = value * 10 + static_cast<unsigned>(data[i++] - '0');
        if (i - start > MaxPlainDigits || i == size || !IsPlainSeparator(data[i]) ||
            value >= Narrowest)
            return {};
        part.values.push_back(static_cast<std::uint8_t>(value));
        ends[tokens++ % ParsedPart::LastEnds] = first + static_cast<std::int64_t>(i);
    }
    const std::size_t kept = std::min(tokens, ParsedPart::LastEnds);
    for (std::size_t k = tokens - kept; k < tokens; ++k)
        part.lastEnds.push_back(ends[k % ParsedPart::LastEnds]);
    part.plain = true;
    return part;
}

} // namespace

std::vector<ParsedPart> ParseParts(int fd, const std::vector<std::int64_t>& bounds, int threads) {
    const std::size_t parts = bounds.size() < 2 ? 0 : bounds.size() - 1;
    std::vector<ParsedPart> parsed(parts);
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        std::vector<unsigned char> bytes;
        for (std::size_t i; (i = next.fetch_add(1)) < parts;)
            parsed[i] = ParsePart(fd, bounds[i], bounds[i + 1], bytes);
    };
    std::vector<std::thread> helpers;
    for (int t = 1; t < threads && static_cast<std::size_t>(t) < parts; ++t) {
        try {
            helpers.emplace_back(work);
        } catch (const std::system_error&) {
            break; // no more threads to be had: the others take the rest
        }
    }
    work();
    for (std::thread& helper : helpers)
        helper.join();
    return parsed;
}
