// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryDelegate.h"

#include <QApplication>
#include <QPainter>
#include <algorithm>

#include "pianoroll/RollThumbnail.h"
#include "ui/GalleryModel.h"
#include "ui/RollPainter.h"

namespace {

// The range line is quieter than the run above it and readable on any
// ground, light or dark: two thirds of the way from the ground to the text.
QColor QuietText(const QPalette& palette) {
    const QColor text = palette.color(QPalette::Text);
    const QColor ground = palette.color(QPalette::Base);
    // Whole-number division drops the remainder: black text on a white ground gives 255 / 3 = 85,
    // white on black 510 / 3 = 170.
    const auto mix = [](int t, int g) { return (2 * t + g) / 3; };
    return QColor(mix(text.red(), ground.red()), mix(text.green(), ground.green()),
                  mix(text.blue(), ground.blue()));
}

} // namespace

// The model is held by reference, so it must outlive the delegate.
GalleryDelegate::GalleryDelegate(const GalleryModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize GalleryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // 56 + 256 + 12 puts the texts at 324, so the hint is 484 by 60 whatever the row holds.
    return QSize(TextLeft + LeastTextWidth, RowHeight);
}

void GalleryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const int row = index.row();
    painter->save();
    // The row's ground: the selection's colour when chosen, as the style has it.
    QStyleOptionViewItem ground = option;
    // This fills in the model's display text, the row number, which is cleared next so that the
    // style does not draw it as well as the bold number below.
    initStyleOption(&ground, index);
    ground.text.clear();
    QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &ground, painter, ground.widget);

    const QRect rect = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorRole textRole = selected ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(option.palette.color(textRole));
    QFont number = option.font;
    number.setBold(true);
    painter->setFont(number);
    painter->drawText(QRect(rect.left(), rect.top(), NumberWidth, rect.height()),
                      Qt::AlignRight | Qt::AlignVCenter,
                      QString::number(GalleryModel::NumberOf(row)));

    // The shift and the antialiasing hold for the roll only; the texts after it are placed in the
    // view's own coordinates again.
    painter->save();
    painter->translate(rect.left() + RollLeft,
                       rect.top() + (RowHeight - ThumbnailMetrics::Height) / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    PaintRoll(*painter, LayOutThumbnail(model_.Timed(row)), IsDarkGround(option.palette));
    painter->restore();

    // The longest copied run on up to two lines, the range under it.
    const MelodyFigures& figures = model_.Figures(row);
    painter->setFont(option.font);
    const QFontMetrics metrics(option.font);
    // Eight pixels stay free at the right, but the least width wins: a row 484 wide leaves 152,
    // which is raised to 160.
    const int textWidth = std::max(LeastTextWidth, rect.width() - TextLeft - 8);
    const int line = metrics.lineSpacing();
    // Three lines are centred as one block: with a spacing of 16 they start (60 - 48) / 2 = 6
    // below the row's top.
    const int top = rect.top() + (RowHeight - 3 * line) / 2;
    painter->save();
    // A run that wraps to more than two lines loses the rest here instead of running into the
    // range, which is drawn after the clip is lifted.
    painter->setClipRect(QRect(rect.left() + TextLeft, top, textWidth, 2 * line));
    painter->drawText(QRect(rect.left() + TextLeft, top, textWidth, 2 * line),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
                      QString::fromStdString(LongestRunText(figures.longestRun)));
    painter->restore();
    // The quiet colour is mixed with the Base ground, which a selected row does not have, so there
    // the range takes the highlighted text colour.
    painter->setPen(selected ? option.palette.color(QPalette::HighlightedText)
                             : QuietText(option.palette));
    painter->drawText(
        QRect(rect.left() + TextLeft, top + 2 * line, textWidth, line),
        Qt::AlignLeft | Qt::AlignTop,
        metrics.elidedText(QString::fromStdString(RangeText(figures)), Qt::ElideRight, textWidth));
    painter->restore();
}
