// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

// Test names and printed parameters built from bytes that may be anything:
// the names and the printouts stay plain ASCII, the same in every build.

// How ReadableName spells the bytes that cannot stand in a name.
inline std::string SpelledByte(unsigned char c) {
    switch (c) {
    case '+':
        return "plus";
    case '-':
        return "minus";
    case '$':
        return "dollar";
    case '.':
        return "point";
    case ' ':
        return "blank";
    case '\t':
        return "tab";
    default:
        char hex[8];
        std::snprintf(hex, sizeof hex, "byte%02x", c);
        return hex;
    }
}

// A name from bytes: runs of letters and digits as they are, every other
// byte spelled out ("plus", "dollar", "blank", "byte7f"), the parts joined
// with underscores; no bytes at all give "empty".
inline std::string ReadableName(std::string_view bytes) {
    if (bytes.empty())
        return "empty";
    std::string name;
    bool inWord = false;
    for (unsigned char c : bytes) {
        bool alphanumeric =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(alphanumeric && inWord) && !name.empty())
            name += '_';
        name += alphanumeric ? std::string(1, static_cast<char>(c)) : SpelledByte(c);
        inWord = alphanumeric;
    }
    return name;
}

// Bytes as a quoted C string with every byte outside 32..126 escaped.
inline std::string QuotedBytes(std::string_view bytes) {
    std::string text = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            text += '\\';
            text += static_cast<char>(c);
        } else if (c >= 32 && c < 127) {
            text += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            text += hex;
        }
    }
    return text + "\"";
}
