// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryModel.h"

#include <algorithm>

#include "ui/GalleryRowText.h"

GalleryModel::GalleryModel(const MelodyState& sources, QObject* parent)
    : QAbstractListModel(parent), sources_(sources) {}

int GalleryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(melodies_.size());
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

void GalleryModel::SetMelodies(std::vector<TMelod> melodies) {
    const std::size_t before = melodies_.size();
    const bool grows = melodies.size() > before &&
                       std::equal(melodies_.begin(), melodies_.end(), melodies.begin());
    if (grows) {
        beginInsertRows({}, static_cast<int>(before), static_cast<int>(melodies.size()) - 1);
        melodies_ = std::move(melodies);
        figures_.resize(melodies_.size());
        endInsertRows();
        return;
    }
    if (melodies == melodies_)
        return;
    beginResetModel();
    melodies_ = std::move(melodies);
    figures_.assign(melodies_.size(), std::nullopt);
    workedOut_ = 0;
    endResetModel();
}

const MelodyFigures& GalleryModel::Figures(int row) const {
    std::optional<MelodyFigures>& figures = figures_[static_cast<std::size_t>(row)];
    if (!figures) {
        figures = FiguresOf(Melody(row), sources_);
        ++workedOut_;
    }
    return *figures;
}

TimedMelody GalleryModel::Timed(int row) const {
    return TimedListMelody(sources_, NumberOf(row), Melody(row));
}
