// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RollPainter.h"

#include <cmath>

#include "pianoroll/RollPalette.h"

namespace {

QColor Colour(RollColour c) {
    return QColor(c.red, c.green, c.blue);
}

} // namespace

// Leaves the pen and font it sets on the painter, so a caller that draws afterwards must set its
// own.
void PaintRollPrimitive(QPainter& painter, const RollPrimitive& primitive, double dx,
                        std::optional<QColor> noteColour, double dy) {
    if (const auto* rect = std::get_if<RollRect>(&primitive)) {
        // A given noteColour is ignored for other kinds of rectangle, which keep their palette
        // colour.
        const bool ownColour = rect->kind == RectClass::Note && noteColour;
        painter.fillRect(QRectF(rect->x + dx, rect->y + dy, rect->width, rect->height),
                         ownColour ? *noteColour : Colour(FillOf(rect->kind)));
    } else if (const auto* line = std::get_if<RollLine>(&primitive)) {
        painter.setPen(QPen(Colour(StrokeOf(line->kind)), line->width));
        painter.drawLine(QPointF(line->x1 + dx, line->y1 + dy),
                         QPointF(line->x2 + dx, line->y2 + dy));
    } else {
        // The last alternative is taken without a test; a further type in RollPrimitive would make
        // std::get throw here.
        const auto& text = std::get<RollText>(primitive);
        QFont font(QString::fromLatin1(RollFontFamily));
        // A pixel size must be above 0: 0.4 rounds to 0 and is raised to 1.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size))));
        painter.setFont(font);
        painter.setPen(Colour(ColourOf(text.kind)));
        const QString string = QString::fromStdString(text.text);
        double x = text.x + dx;
        // drawText wants the left end of the baseline, so an end-anchored text is moved back by
        // its width: x 40 and width 25 give 15. The font must already be set for this measure.
        if (text.anchor == TextAnchor::End)
            x -= painter.fontMetrics().horizontalAdvance(string);
        painter.drawText(QPointF(x, text.y + dy), string);
    }
}

// Draws in list order, so later primitives cover earlier ones.
void PaintRoll(QPainter& painter, const RollPicture& picture) {
    for (const RollPrimitive& primitive : picture.primitives)
        PaintRollPrimitive(painter, primitive);
}
