// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <optional>

#include "pianoroll/RollLayout.h"
#include "pianoroll/RollPalette.h"

// Paints a piano roll's primitives (RollLayout.h) as every window of ours
// draws them: the melody view's roll, the gallery's small rolls, the PNG the
// gallery exports. dx moves them to the right; noteColour, where given,
// takes the place of the palette's for the bars it is asked for.
// dx, dy move the primitive; noteColour, when given, fills a note. On a dark
// ground every colour of the roll's palette has its lightness turned over,
// hue and saturation kept: the roll is no light island in a dark colour
// scheme, and its texts keep their contrast.
void PaintRollPrimitive(QPainter& painter, const RollPrimitive& primitive, double dx = 0,
                        std::optional<QColor> noteColour = std::nullopt, double dy = 0,
                        bool darkGround = false);
void PaintRoll(QPainter& painter, const RollPicture& picture, bool darkGround = false);

// Whether a window's colours are those of a dark scheme: its ground darker
// than middle grey.
bool IsDarkGround(const QPalette& palette);
// A colour of the roll's palette as the window paints it (see above).
QColor RollColourOn(RollColour colour, bool darkGround);
