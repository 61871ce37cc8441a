// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The four melodies of the BESM-4 computer as the program stores them: note
// numbers raised by 6 (start-up lowers them), durations in units of 400 ms.
// Used slots form one run from slot 1; the remaining slots hold 0 and 0.
// Index [m - 1][i - 1] is melody m, slot i.
extern const std::int32_t StoredBESM4Nota[4][64];
extern const std::int32_t StoredBESM4Dlit[4][64];
