// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include "melody_data/MuzTypeUnit.h"

// The composer's rank selection over StatMax, shared by its three choices.
//
// A rank of 0 or less takes value 1 and leaves StatMax and the winning score
// untouched. A rank R of 1 or more takes the R-th of the values 2..100 that
// have a score, best score first and, among equal scores, the higher value
// first; the winners of the better ranks and value 1 are cleared from StatMax,
// as the pass-by-pass selection leaves them. A rank beyond those values takes
// 100 with a winning score of 0 and leaves StatMax all zero. The work does not
// depend on the size of R. Scores are counts, never negative.
void SelectRank(ComposerState& composer, std::int32_t rank);
