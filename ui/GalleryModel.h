// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractListModel>
#include <unordered_map>
#include <vector>

#include "melody_data/ListFollower.h"
#include "melody_data/MuzTypeUnit.h"
#include "melody_data/PackedMelodies.h"
#include "pianoroll/TimedMelody.h"
#include "workbench/MelodyFigures.h"

// The melodies of the list of composed melodies, one row each, as the gallery
// shows them. The list arrives a piece at a time as it is read, its melodies
// taken over as the piece holds them, 64 bytes each; and what a row shows (its figures, its timed
// notes) is worked out only when the row is seen; the figures of the rows seen last are kept.
class GalleryModel : public QAbstractListModel {
  public:
    explicit GalleryModel(const MelodyState& sources, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the melody's number in the list; Qt::ToolTipRole:
    // its longest copied run; Qt::AccessibleTextRole: all the row shows.
    QVariant data(const QModelIndex& index, int role) const override;

    // The list as read now, all of it.
    void SetMelodies(const std::vector<TMelod>& melodies);
    // A piece of the list as read (ListFollower): its melodies take the
    // rows from its first on. Melodies added at the end become new rows and
    // the rows before stay as they were (selected, scrolled to); a list read
    // from its start again that differs shows the list afresh; a whole piece
    // lets go of the rows after it.
    // With `hold`, a piece that only adds melodies at the end of a reading
    // under way is kept without showing its rows until ShowHeld: every new
    // row makes the view lay out all rows again, so a long list's rows are
    // shown a few times a second, not for each piece.
    void ShowPiece(ListFollower::Piece&& piece, bool hold = false);
    void ShowHeld();

    TMelod Melody(int row) const { return melodies_.At(static_cast<std::size_t>(row)); }
    // The row's melody number: its row + 1.
    static int NumberOf(int row) { return row + 1; }
    const MelodyFigures& Figures(int row) const;
    TimedMelody Timed(int row) const;
    // How many times a row's figures have been worked out: once for each
    // row seen, as long as the rows seen last are kept.
    std::size_t RowsWorkedOut() const { return workedOut_; }

    // How many rows' figures are kept at most.
    static constexpr std::size_t KeptFigures = 4096;

  private:
    void ForgetFiguresFrom(int row);

    const MelodyState& sources_;
    PackedMelodies melodies_;
    std::size_t shown_ = 0; // the rows the view knows of: melodies_ but those held
    mutable std::unordered_map<int, MelodyFigures> figures_;
    mutable std::size_t workedOut_ = 0;
};
