// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <optional>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "pianoroll/TimedMelody.h"
#include "workbench/MelodyFigures.h"

// The melodies of the list of composed melodies, one row each, as the gallery
// shows them. The list is handed over whole once it has been read; what a
// row shows (its figures, its timed notes) is worked out only when the row
// is seen, and kept.
class GalleryModel : public QAbstractListModel {
  public:
    explicit GalleryModel(const MelodyState& sources, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the melody's number in the list; Qt::ToolTipRole:
    // its longest copied run; Qt::AccessibleTextRole: all the row shows.
    QVariant data(const QModelIndex& index, int role) const override;

    // The list as read now. Melodies added at its end become new rows and
    // the rows before stay as they were (selected, scrolled to); any other
    // change shows the list afresh.
    void SetMelodies(std::vector<TMelod> melodies);

    const TMelod& Melody(int row) const { return melodies_[static_cast<std::size_t>(row)]; }
    // The row's melody number: its row + 1.
    static int NumberOf(int row) { return row + 1; }
    const MelodyFigures& Figures(int row) const;
    TimedMelody Timed(int row) const;
    // How many rows have had their figures worked out: those seen so far.
    std::size_t RowsWorkedOut() const { return workedOut_; }

  private:
    const MelodyState& sources_;
    std::vector<TMelod> melodies_;
    mutable std::vector<std::optional<MelodyFigures>> figures_;
    mutable std::size_t workedOut_ = 0;
};
