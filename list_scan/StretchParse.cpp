// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/StretchParse.h"

#include <algorithm>
#include <atomic>

#include "list_scan/ReadBuffer.h"
#include "list_scan/WorkThreads.h"

namespace {

constexpr unsigned char EndOfFileByte = 26;
constexpr int MaxPlainDigits = 9;
constexpr unsigned Narrowest = 255; // values from here on take more than a byte
// A value is counted no higher: all it must show is that it is not narrow.
constexpr unsigned Saturated = 1000;

bool IsPlainSeparator(unsigned char c) {
    return c <= 32 && c != EndOfFileByte;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}

// A line of a list as the program appends it, after its line break: 64
// notes of one or two digits in fields of three bytes. Stores them and
// returns whether the line is such.
constexpr int Fields = 64;
constexpr std::size_t AppendedLine = 1 + 3 * Fields; // the line feed and the fields

bool ParseAppendedLine(const unsigned char* fields, std::uint8_t* values) {
    bool ok = true;
    for (int f = 0; f < Fields; ++f) {
        const unsigned a = fields[3 * f], b = fields[3 * f + 1], c = fields[3 * f + 2];
        const unsigned tens = b - '0', ones = c - '0';
        ok &= (a == ' ') & (ones <= 9) & ((b == ' ') | (tens <= 9));
        values[f] = static_cast<std::uint8_t>((b == ' ' ? 0 : tens) * 10 + ones);
    }
    return ok;
}

ParsedPart ParsePart(int fd, std::int64_t from, std::int64_t to,
                     std::vector<unsigned char>& bytes) {
    ParsedPart part;
    // The byte before the part, to tell whether a digit at its start goes on
    // from there, and the bytes after it that a token starting in it may take.
    const std::int64_t first = from > 0 ? from - 1 : 0;
    const std::int64_t last = to + MaxPlainDigits + 1;
    bytes.resize(static_cast<std::size_t>(last - first));
    if (!ReadWholeAt(fd, bytes.data(), bytes.size(), first))
        return {};
    const unsigned char* data = bytes.data();
    std::size_t i = static_cast<std::size_t>(from - first);
    const std::size_t end = static_cast<std::size_t>(to - first);
    const std::size_t size = bytes.size();
    if (from > 0 && IsDigit(data[i - 1]))
        while (i < end && IsDigit(data[i]))
            ++i;
    // Without a branch for each byte: a token's value is stored where the
    // next one goes at every byte and kept once a byte other than a digit
    // ends it; whatever is not plain marks the part.
    part.values.resize((end - i) / 2 + Fields + 2);
    std::uint8_t* values = part.values.data();
    std::int64_t ends[ParsedPart::LastEnds];
    std::size_t tokens = 0;
    unsigned value = 0, run = 0, bad = 0;
    bool inToken = false;
    for (; i < end; ++i) {
        const unsigned c = data[i];
        // A whole line as appended, when no token is under way: its 64
        // tokens at once, the byte after it a separator.
        if (c == '\n' && !inToken && i + AppendedLine <= end && i + AppendedLine < size &&
            IsPlainSeparator(data[i + AppendedLine]) &&
            ParseAppendedLine(data + i + 1, values + tokens)) {
            for (int f = 0; f < Fields; ++f)
                ends[(tokens + static_cast<std::size_t>(f)) % ParsedPart::LastEnds] =
                    first + static_cast<std::int64_t>(i + 4 + 3 * static_cast<std::size_t>(f));
            tokens += Fields;
            i += AppendedLine - 1;
            continue;
        }
        const unsigned digit = c - '0';
        const bool isDigit = digit <= 9;
        const bool closes = inToken && !isDigit;
        bad |= static_cast<unsigned>(!isDigit && !IsPlainSeparator(static_cast<unsigned char>(c)));
        bad |= static_cast<unsigned>(closes && value >= Narrowest);
        values[tokens] = static_cast<std::uint8_t>(value);
        ends[tokens % ParsedPart::LastEnds] = first + static_cast<std::int64_t>(i);
        tokens += closes ? 1 : 0;
        run = isDigit ? run + 1 : 0;
        bad |= static_cast<unsigned>(run > MaxPlainDigits);
        value = isDigit ? std::min(value * 10 + digit, Saturated) : 0;
        inToken = isDigit;
    }
    if (inToken) {
        // The last token goes on past the part, up to a plain separator.
        while (i < size && IsDigit(data[i]) && run <= MaxPlainDigits) {
            value = std::min(value * 10 + static_cast<unsigned>(data[i] - '0'), Saturated);
            ++run;
            ++i;
        }
        if (run > MaxPlainDigits || i == size || !IsPlainSeparator(data[i]) || value >= Narrowest)
            return {};
        values[tokens] = static_cast<std::uint8_t>(value);
        ends[tokens % ParsedPart::LastEnds] = first + static_cast<std::int64_t>(i);
        ++tokens;
    }
    if (bad != 0)
        return {};
    part.values.resize(tokens);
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
    RunOnThreads(threads, parts, work);
    return parsed;
}
