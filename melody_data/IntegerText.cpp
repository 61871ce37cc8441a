// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/IntegerText.h"

namespace {

// Converts text to signed 32-bit integers and back. ParseIntegerToken strips the sign, picks
// hexadecimal or decimal by prefix, has a helper turn the digits into an unsigned number and
// applies the sign itself. A refusal travels up as an empty optional, which StrToInt turns into an
// EConvertError.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::uint32_t> ParseHexDigits(std::string_view digits) {
    // Leading zeros count towards the eight, so nine digits such as "000000001" are refused.
    if (digits.empty() || digits.size() > 8)
        return std::nullopt;
    std::uint32_t value = 0;
    for (char c : digits) {
        int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>(d);
    }
    return value;
}

// Magnitude of a decimal number, refusing anything above 2^31 early so that a
// long run of digits cannot overflow.
std::optional<std::uint32_t> ParseDecimalDigits(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // 2^31 itself must pass here, as the magnitude of -2147483648; the caller refuses it when
        // there is no minus.
        if (value > 2147483648ULL)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

} // namespace

std::optional<std::int32_t> ParseIntegerToken(std::string_view token) {
    bool negative = false;
    if (!token.empty() && (token[0] == '+' || token[0] == '-')) {
        negative = token[0] == '-';
        // One sign is removed at most: in "--5" the second minus reaches the digit check and
        // fails.
        token.remove_prefix(1);
    }

    std::string_view hexDigits;
    bool isHex = false;
    if (!token.empty() && (token[0] == '$' || token[0] == 'x' || token[0] == 'X')) {
        hexDigits = token.substr(1);
        isHex = true;
    } else if (token.size() >= 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X')) {
        hexDigits = token.substr(2);
        isHex = true;
    }

    if (isHex) {
        std::optional<std::uint32_t> pattern = ParseHexDigits(hexDigits);
        if (!pattern)
            return std::nullopt;
        // The pattern is a two's-complement value; a sign negates it with wrap-around.
        std::uint32_t bits = negative ? 0u - *pattern : *pattern;
        // "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        return static_cast<std::int32_t>(bits);
    }

    std::optional<std::uint32_t> magnitude = ParseDecimalDigits(token);
    if (!magnitude)
        return std::nullopt;
    // For 2147483648 the unsigned negation gives the same bits back, which read as -2147483648.
    if (negative)
        return static_cast<std::int32_t>(0u - *magnitude);
    if (*magnitude > 2147483647u)
        return std::nullopt;
    return static_cast<std::int32_t>(*magnitude);
}

std::int32_t StrToInt(std::string_view text) {
    std::string_view rest = text;
    // Blanks mean the space character alone; a leading tab fails in the parser.
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    std::optional<std::int32_t> value = ParseIntegerToken(rest);
    if (!value)
        throw EConvertError("''" + std::string(text) + "'' is not a valid integer value");
    return *value;
}

std::string IntToStr(std::int32_t value) {
    return std::to_string(value);
}
