// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RollPainter.h"

#include <QPalette>
#include <cmath>

// Draws the primitives of a piano roll layout with QPainter. RollColourOn settles a palette colour
// for a light or dark ground, PaintRollPrimitive branches on the kind the variant holds and shifts
// its coordinates, and PaintRoll runs that over a whole picture, unshifted and in the picture's
// order.
bool IsDarkGround(const QPalette& palette) {
    return palette.color(QPalette::Base).lightness() < 128;
}

QColor RollColourOn(RollColour colour, bool darkGround) {
    const QColor light(colour.red, colour.green, colour.blue);
    if (!darkGround)
        return light;
    float hue = 0, saturation = 0, lightness = 0;
    // Lightness is mirrored around the middle: 0.9 becomes 0.1, and 0.5 stays.
    light.getHslF(&hue, &saturation, &lightness);
    return QColor::fromHslF(hue, saturation, 1.0f - lightness);
}

void PaintRollPrimitive(QPainter& painter, const RollPrimitive& primitive, double dx,
                        std::optional<QColor> noteColour, double dy, bool darkGround) {
    const auto Colour = [darkGround](RollColour c) { return RollColourOn(c, darkGround); };
    if (const auto* rect = std::get_if<RollRect>(&primitive)) {
        const bool ownColour = rect->kind == RectClass::Note && noteColour;
        painter.fillRect(QRectF(rect->x + dx, rect->y + dy, rect->width, rect->height),
                         ownColour ? *noteColour : Colour(FillOf(rect->kind)));
    } else if (const auto* line = std::get_if<RollLine>(&primitive)) {
        painter.setPen(QPen(Colour(StrokeOf(line->kind)), line->width));
        painter.drawLine(QPointF(line->x1 + dx, line->y1 + dy),
                         QPointF(line->x2 + dx, line->y2 + dy));
    } else {
        const auto& text = std::get<RollText>(primitive);
        QFont font(QString::fromLatin1(RollFontFamily));
        // A size below one half rounds to 0, and QFont needs a pixel size above zero.
        font.setPixelSize(std::max(1, static_cast<int>(std::lround(text.size))));
        painter.setFont(font);
        painter.setPen(Colour(ColourOf(text.kind)));
        const QString string = QString::fromStdString(text.text);
        double x = text.x + dx;
        // An End text gives its right edge: at x 100, a string 30 pixels wide starts at 70. The
        // painter's metrics follow its font, so the font is set first.
        if (text.anchor == TextAnchor::End)
            x -= painter.fontMetrics().horizontalAdvance(string);
        painter.drawText(QPointF(x, text.y + dy), string);
    }
}

void PaintRoll(QPainter& painter, const RollPicture& picture, bool darkGround) {
    for (const RollPrimitive& primitive : picture.primitives)
        PaintRollPrimitive(painter, primitive, 0, std::nullopt, 0, darkGround);
}
