// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QPainter>
#include <optional>

#include "pianoroll/RollLayout.h"

// Paints a piano roll's primitives (RollLayout.h) as every window of ours
// draws them: the melody view's roll, the gallery's small rolls, the PNG the
// gallery exports. dx moves them to the right; noteColour, where given,
// takes the place of the palette's for the bars it is asked for.
// dx, dy move the primitive; noteColour, when given, fills a note.
void PaintRollPrimitive(QPainter& painter, const RollPrimitive& primitive, double dx = 0,
                        std::optional<QColor> noteColour = std::nullopt, double dy = 0);
void PaintRoll(QPainter& painter, const RollPicture& picture);
