// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "pianoroll/RollLayout.h"

// The picture as an SVG document, one element per primitive in painting
// order. Every element carries its class (background, grid, beat,
// strong-beat, frame, title, key-name); a bar is
// <rect class="note" data-position="P" data-note="N" ...>, and nothing else
// has the class note, so that a script can find the notes.
std::string RollSvg(const RollPicture& picture);

// Text made safe for XML character data and attribute values: the five
// markup characters as entities, control characters that XML 1.0 forbids as
// U+FFFD.
std::string EscapeXml(const std::string& text);
