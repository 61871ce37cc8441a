// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

class GalleryModel;

// Draws one row of the gallery, and only when the view asks for it, that is
// when the row is seen: the melody's number, its small piano roll, its
// longest copied run and its range.
class GalleryDelegate : public QStyledItemDelegate {
  public:
    GalleryDelegate(const GalleryModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Every row is this high; the number, the roll and the texts stand at
    // these places within it.
    // The texts take the rest of the row's width, cut short with an
    // ellipsis where it is narrower than they are.
    static constexpr int RowHeight = 60;
    static constexpr int NumberWidth = 48;
    static constexpr int RollLeft = 56;
    static constexpr int TextLeft = RollLeft + 256 + 12;
    static constexpr int LeastTextWidth = 160;

  private:
    const GalleryModel& model_;
};
