// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class GalleryModel;

// What a row of the gallery shows, as one line for a screen reader: the
// melody's number, its longest copied run and its range.
QString GalleryRowText(const GalleryModel& model, int row);
