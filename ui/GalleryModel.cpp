// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryModel.h"

#include <algorithm>

#include "ui/GalleryRowText.h"

// Serves the packed melodies as rows and merges each arriving piece into them, announcing changes
// to the view as it goes. A held piece lets melodies_ run ahead of shown_; the next piece that is
// not held shows those rows before it is compared with what is stored. Figures are worked out on
// demand and kept by row number, so any change to a row's melody must also drop its figures. The
// sources are held by reference and must outlive the model.
GalleryModel::GalleryModel(const MelodyState& sources, QObject* parent)
    : QAbstractListModel(parent), sources_(sources) {}

int GalleryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_);
}

QVariant GalleryModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    if (role == Qt::DisplayRole)
        return NumberOf(index.row());
    if (role == Qt::AccessibleTextRole)
        return GalleryRowText(*this, index.row());
    if (role == Qt::ToolTipRole)
        return QString::fromStdString(LongestRunText(Figures(index.row()).longestRun));
    return {};
}

void GalleryModel::SetMelodies(const std::vector<TMelod>& melodies) {
    ListFollower::Piece piece;
    // Being whole removes rows past the new end; being read from the start makes any difference
    // reset the model.
    piece.whole = piece.fromStart = true;
    for (const TMelod& melody : melodies)
        piece.melodies.Append(melody);
    ShowPiece(std::move(piece));
}

void GalleryModel::ShowHeld() {
    if (melodies_.Size() <= shown_)
        return;
    beginInsertRows({}, static_cast<int>(shown_), static_cast<int>(melodies_.Size()) - 1);
    shown_ = melodies_.Size();
    endInsertRows();
}

void GalleryModel::ShowPiece(ListFollower::Piece&& piece, bool hold) {
    if (piece.unchanged)
        return;
    // Holding needs a piece that starts exactly where the stored melodies end, those already held
    // included, so held pieces follow on without a gap.
    if (hold && !piece.whole && !piece.fromStart &&
        static_cast<std::size_t>(piece.from) == melodies_.Size()) {
        melodies_.Take(std::move(piece.melodies));
        return;
    }
    // From here on the stored size must equal the rows the view knows, since the insert and remove
    // ranges below are counted from it.
    ShowHeld();
    const std::size_t rows = melodies_.Size();
    const std::size_t from = std::min(static_cast<std::size_t>(piece.from), rows);
    const std::size_t count = piece.melodies.Size();
    // With 10 rows, a piece of 5 from row 8 overlaps 2 of them, and its other 3 become rows 10 to
    // 12.
    const std::size_t overlap = std::min(rows - from, count);
    // firstChanged staying at overlap means that no stored row differs.
    std::size_t firstChanged = overlap, lastChanged = 0;
    for (std::size_t i = 0; i < overlap; ++i) {
        if (!melodies_.Holds(from + i, piece.melodies.At(i))) {
            firstChanged = std::min(firstChanged, i);
            lastChanged = i;
        }
    }
    if (firstChanged < overlap && piece.fromStart) {
        beginResetModel();
        melodies_.Truncate(from);
        melodies_.Take(std::move(piece.melodies));
        shown_ = melodies_.Size();
        figures_.clear();
        workedOut_ = 0;
        endResetModel();
        return;
    }
    if (firstChanged < overlap) {
        // The melodies that bytes added after them made others.
        for (std::size_t i = firstChanged; i <= lastChanged; ++i)
            melodies_.Replace(from + i, piece.melodies.At(i));
        // The old figures go before the signal, as the view may ask for the new ones in answer to
        // it.
        for (std::size_t i = firstChanged; i <= lastChanged; ++i)
            figures_.erase(static_cast<int>(from + i));
        emit dataChanged(index(static_cast<int>(from + firstChanged)),
                         index(static_cast<int>(from + lastChanged)));
    }
    if (from + count > rows) {
        beginInsertRows({}, static_cast<int>(rows), static_cast<int>(from + count) - 1);
        // The piece's melodies are taken over as they are, without a copy,
        // where none of them stands for a row already there.
        if (overlap == 0)
            melodies_.Take(std::move(piece.melodies));
        else
            melodies_.AppendFrom(piece.melodies, overlap);
        shown_ = melodies_.Size();
        endInsertRows();
    } else if (piece.whole && from + count < rows) {
        // Only a whole piece proves that the list ends here: with 10 rows, one of 2 melodies from
        // row 6 removes rows 8 and 9.
        beginRemoveRows({}, static_cast<int>(from + count), static_cast<int>(rows) - 1);
        melodies_.Truncate(from + count);
        shown_ = melodies_.Size();
        ForgetFiguresFrom(static_cast<int>(from + count));
        endRemoveRows();
    }
}

void GalleryModel::ForgetFiguresFrom(int row) {
    std::erase_if(figures_, [row](const auto& entry) { return entry.first >= row; });
}

const MelodyFigures& GalleryModel::Figures(int row) const {
    auto kept = figures_.find(row);
    if (kept != figures_.end())
        return kept->second;
    // A full store is emptied at once, which ends every reference handed out before; a caller must
    // be done with one before asking for another row.
    if (figures_.size() >= KeptFigures)
        figures_.clear();
    ++workedOut_;
    return figures_.emplace(row, FiguresOf(Melody(row), sources_)).first->second;
}

TimedMelody GalleryModel::Timed(int row) const {
    return TimedListMelody(sources_, NumberOf(row), Melody(row));
}
