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
    static constexpr int RowHeight = 56;
    static constexpr int NumberWidth = 64;
    static constexpr int RollLeft = 72;
    static constexpr int TextLeft = RollLeft + 256 + 12;
    static constexpr int TextWidth = 420;

  private:
    const GalleryModel& model_;
};
