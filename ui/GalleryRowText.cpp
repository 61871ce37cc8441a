// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GalleryRowText.h"

#include "texts/Language.h"
#include "ui/GalleryModel.h"

// Fills one format with the texts the painted row is made from, using figures the model has kept
// or works out now.
QString GalleryRowText(const GalleryModel& model, int row) {
    const MelodyFigures& figures = model.Figures(row);
    return QString::fromStdString(
        TrFormat("Мелодия %1: %2; %3", {std::to_string(GalleryModel::NumberOf(row)),
                                        LongestRunText(figures.longestRun), RangeText(figures)}));
}
