// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

// An error's text as the program reports it: with a full stop appended where
// the text ends in a character that comes after '.' in character order, such
// as a letter or a digit (a full stop, a bracket or a blank gets none).
inline std::string WithFullStop(std::string_view text) {
    std::string result(text);
    if (!result.empty() && static_cast<unsigned char>(result.back()) > '.')
        result += '.';
    return result;
}

// What the program reports when it runs out of memory, in its error's form
// (no full stop) and as reported.
inline constexpr const char* OutOfMemoryText = "Out of memory";
inline constexpr const char* OutOfMemoryReport = "Out of memory.";
