// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "melody_data/ReportedError.h"

// The program's one way of turning text into a signed 32-bit integer, shared by
// the melody files, the windows' number boxes and the command line.
//
// Accepted: an optional "+" or "-", then either decimal digits whose value
// lies in -2147483648..2147483647 (leading zeros allowed), or one of the
// prefixes "$", "x", "X", "0x", "0X" and one to eight hexadecimal digits of
// either case, taken as a 32-bit two's-complement pattern.
std::optional<std::int32_t> ParseIntegerToken(std::string_view token);

// The conversion error of the number boxes and the command line.
class EConvertError : public ReportedError {
  public:
    explicit EConvertError(const std::string& message) : ReportedError(ExitUsage, message) {}
};

// The strict text-to-integer conversion: leading blanks, then a token as
// above and nothing after it. Anything else throws EConvertError with the
// text "''<text>'' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// The decimal text of an integer.
std::string IntToStr(std::int32_t value);
