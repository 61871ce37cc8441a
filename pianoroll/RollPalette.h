// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "pianoroll/RollLayout.h"

// The colours and the font of a piano roll, shared by every painter so that
// the window, the SVG and the PNG look alike.
struct RollColour {
    std::uint8_t red, green, blue;
    bool operator==(const RollColour&) const = default;
};

constexpr RollColour FillOf(RectClass kind) {
    switch (kind) {
    case RectClass::Background:
        return {0xFF, 0xFF, 0xFF};
    case RectClass::Grid:
        return {0xE8, 0xEB, 0xF0};
    case RectClass::Note:
        return {0x2E, 0x6F, 0xD8};
    }
    return {0, 0, 0};
}

constexpr RollColour StrokeOf(LineClass kind) {
    switch (kind) {
    case LineClass::Beat:
        return {0xD8, 0xDC, 0xE3};
    case LineClass::StrongBeat:
        return {0xA0, 0xA8, 0xB4};
    case LineClass::Frame:
        return {0x70, 0x78, 0x86};
    }
    return {0, 0, 0};
}

constexpr RollColour ColourOf(TextClass kind) {
    return kind == TextClass::Title ? RollColour{0x1A, 0x1A, 0x1A} : RollColour{0x55, 0x5B, 0x66};
}

// A face with Cyrillic letters, on every Debian desktop (fonts-dejavu-core).
inline constexpr const char* RollFontFamily = "DejaVu Sans";
