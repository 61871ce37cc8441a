#include "ui/GalleryDelegate.h"

#include <QApplication>
#include <QPainter>

#include "pianoroll/RollThumbnail.h"
#include "ui/GalleryModel.h"
#include "ui/RollPainter.h"

GalleryDelegate::GalleryDelegate(const GalleryModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize GalleryDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return QSize(TextLeft + TextWidth, RowHeight);
}

void GalleryDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    const int row = index.row();
    painter->save();
    // The row's ground: the selection's colour when chosen, as the style has it.
    QStyleOptionViewItem ground = option;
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

    painter->save();
    painter->translate(rect.left() + RollLeft,
                       rect.top() + (RowHeight - ThumbnailMetrics::Height) / 2);
    painter->setRenderHint(QPainter::Antialiasing);
    PaintRoll(*painter, LayOutThumbnail(model_.Timed(row)));
    painter->restore();

    const MelodyFigures& figures = model_.Figures(row);
    painter->setFont(option.font);
    const QRect text(rect.left() + TextLeft, rect.top() + 6, TextWidth, rect.height() - 12);
    const QFontMetrics metrics(option.font);
    painter->drawText(text, Qt::AlignLeft | Qt::AlignTop,
                      metrics.elidedText(QString::fromStdString(LongestRunText(figures.longestRun)),
                                         Qt::ElideRight, TextWidth));
    painter->setPen(
        option.palette.color(selected ? QPalette::HighlightedText : QPalette::PlaceholderText));
    painter->drawText(
        text, Qt::AlignLeft | Qt::AlignBottom,
        metrics.elidedText(QString::fromStdString(RangeText(figures)), Qt::ElideRight, TextWidth));
    painter->restore();
}
