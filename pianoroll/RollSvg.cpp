// SPDX-License-Identifier: GPL-3.0-or-later
#include "pianoroll/RollSvg.h"

#include <charconv>
#include <cmath>

#include "pianoroll/RollPalette.h"

namespace {

// Lengths with at most two decimals and without trailing zeros, the same in
// every locale.
std::string Number(double value) {
    // Rounding to hundredths comes first, so that the test for zero below sees the value as it
    // will be printed: 10.126 becomes 10.13, and 0.004 becomes 0.
    const double rounded = std::round(value * 100) / 100;
    char buffer[64];
    // A small negative length such as -0.001 rounds to minus zero, which would print as "-0.00".
    // Minus zero compares equal to 0, so the plain 0.0 is printed in its place.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, rounded == 0 ? 0.0 : rounded,
                                      std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    // Two decimals are always printed, so the loop stops at the point at the latest and the zeros
    // of the whole part stay: "100.00" ends as "100.", "2.50" as "2.5".
    while (text.back() == '0')
        text.pop_back();
    if (text.back() == '.')
        text.pop_back();
    return text;
}

// Two hexadecimal digits a channel, the high half first: the fill of a note, {0x2E, 0x6F, 0xD8},
// gives "#2e6fd8".
std::string Colour(RollColour c) {
    static const char* const digits = "0123456789abcdef";
    std::string text = "#";
    for (const std::uint8_t part : {c.red, c.green, c.blue}) {
        text += digits[part >> 4];
        text += digits[part & 0xF];
    }
    return text;
}

// These names are what scripts select elements by, so renaming one changes the document for its
// readers.
const char* ClassOf(RectClass kind) {
    switch (kind) {
    case RectClass::Background:
        return "background";
    case RectClass::Grid:
        return "grid";
    case RectClass::Note:
        return "note";
    }
    return "";
}

const char* ClassOf(LineClass kind) {
    switch (kind) {
    case LineClass::Beat:
        return "beat";
    case LineClass::StrongBeat:
        return "strong-beat";
    case LineClass::Frame:
        return "frame";
    }
    return "";
}

const char* ClassOf(TextClass kind) {
    return kind == TextClass::Title ? "title" : "key-name";
}

// RollSvg picks among the Put overloads by the primitive's type, so a new alternative in
// RollPrimitive needs a Put of its own before the visit compiles.
void Put(std::string& out, const RollRect& r) {
    out += "<rect class=\"";
    out += ClassOf(r.kind);
    out += '"';
    // Position and note number have a meaning for bars only; on a background or a lane they would
    // be mistaken for notes.
    if (r.kind == RectClass::Note)
        out += " data-position=\"" + std::to_string(r.position) + "\" data-note=\"" +
               std::to_string(r.note) + '"';
    out += " x=\"" + Number(r.x) + "\" y=\"" + Number(r.y) + "\" width=\"" + Number(r.width) +
           "\" height=\"" + Number(r.height) + "\" fill=\"" + Colour(FillOf(r.kind)) + "\"/>\n";
}

void Put(std::string& out, const RollLine& l) {
    out += "<line class=\"";
    out += ClassOf(l.kind);
    out += "\" x1=\"" + Number(l.x1) + "\" y1=\"" + Number(l.y1) + "\" x2=\"" + Number(l.x2) +
           "\" y2=\"" + Number(l.y2) + "\" stroke=\"" + Colour(StrokeOf(l.kind)) +
           "\" stroke-width=\"" + Number(l.width) + "\"/>\n";
}

void Put(std::string& out, const RollText& t) {
    out += "<text class=\"";
    out += ClassOf(t.kind);
    out += "\" x=\"" + Number(t.x) + "\" y=\"" + Number(t.y) + "\"";
    // SVG anchors text at its start by default, so only the other case is written. The viewer then
    // measures the text itself, and no width has to be known here.
    if (t.anchor == TextAnchor::End)
        out += " text-anchor=\"end\"";
    out += " font-family=\"" + EscapeXml(RollFontFamily) + "\" font-size=\"" + Number(t.size) +
           "\" fill=\"" + Colour(ColourOf(t.kind)) + "\">" + EscapeXml(t.text) + "</text>\n";
}

} // namespace

std::string EscapeXml(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Going byte by byte is enough for UTF-8: the bytes of a multi-byte character are 0x80 or
    // above, match none of the cases and are copied unchanged. As the text is read once, the
    // ampersand of an entity just written is not escaped again.
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            // The cast matters where char is signed: without it the bytes of Cyrillic letters
            // would be negative, count as below 0x20 and be replaced. Tab, line feed and carriage
            // return are kept.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') ||
                c == 0x7F)
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

std::string RollSvg(const RollPicture& picture) {
    // Each size is formatted once and used for both the element's size and its viewBox, so one
    // unit of the drawing is one pixel.
    const std::string width = Number(picture.width);
    const std::string height = Number(picture.height);
    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                      width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + ' ' + height +
                      "\">\n";
    // The document's own title is the first title line, as a viewer shows it.
    for (const RollPrimitive& primitive : picture.primitives) {
        const auto* text = std::get_if<RollText>(&primitive);
        // A picture without a title line gets no title element. The line found here is still drawn
        // as text by the loop below.
        if (text != nullptr && text->kind == TextClass::Title) {
            out += "<title>" + EscapeXml(text->text) + "</title>\n";
            break;
        }
    }
    for (const RollPrimitive& primitive : picture.primitives)
        std::visit([&out](const auto& p) { Put(out, p); }, primitive);
    out += "</svg>\n";
    return out;
}
