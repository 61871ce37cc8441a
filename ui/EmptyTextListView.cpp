// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EmptyTextListView.h"

#include <QPainter>

#include "pianoroll/RollPalette.h"

namespace {

// Paints a text over the viewport of a list view whose model has no rows under the root index. The
// text is measured and painted with the same font, room and wrapping flags, so the rectangle
// EmptyTextRect reports is the one the painted text takes.
constexpr int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

void EmptyTextListView::SetEmptyText(const QString& text) {
    if (text == emptyText_)
        return;
    emptyText_ = text;
    viewport()->update();
}

QFont EmptyTextListView::EmptyTextFont() const {
    QFont font(QString::fromLatin1(RollFontFamily));
    font.setPixelSize(static_cast<int>(RollMetrics::TitleSize));
    return font;
}

QRect EmptyTextListView::EmptyTextRoom() const {
    const int margin = static_cast<int>(RollMetrics::Margin);
    return viewport()->rect().adjusted(margin, margin, -margin, -margin);
}

QRect EmptyTextListView::EmptyTextRect() const {
    if (emptyText_.isEmpty() || model() == nullptr || model()->rowCount(rootIndex()) != 0)
        return {};
    return QFontMetrics(EmptyTextFont()).boundingRect(EmptyTextRoom(), TextFlags, emptyText_);
}

void EmptyTextListView::paintEvent(QPaintEvent* event) {
    // The base class paints first, and its painter on the viewport is done before another one is
    // opened there: a widget takes one active painter at a time.
    QListView::paintEvent(event);
    if (EmptyTextRect().isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(EmptyTextFont());
    const RollColour colour = ColourOf(TextClass::Title);
    painter.setPen(QColor(colour.red, colour.green, colour.blue));
    painter.drawText(EmptyTextRoom(), TextFlags, emptyText_);
}
