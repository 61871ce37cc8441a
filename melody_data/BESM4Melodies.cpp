// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/BESM4Melodies.h"

// Four melodies of our own in the manner of the BESM-4 tunes of 1972: short
// tonal phrases, mostly stepwise with the odd leap, each phrase closing on a
// longer note. Every row is one phrase. Notes are stored raised by 6 (note 1
// is A at 220 Hz, so stored 19 is A at 440 Hz); start-up lowers them.

// clang-format off
// Note number + 6 per slot; 0 marks an empty slot.
const std::int32_t StoredBESM4Nota[4][64] = {
    // Melody 1: F sharp major, four phrases of eight units.
    {
        16, 18, 20, 20, 20, 18, 16,
        21, 20, 18, 16, 14, 16, 18,
        20, 20, 21, 20, 18, 16, 13,
        20, 21, 18, 13, 14, 16,
        // slots 28..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,
    },
    // Melody 2: C sharp minor within a fifth, closing D to C sharp.
    {
        11, 14, 13, 11, 14, 16, 18, 16, 14,
        16, 18, 16, 14, 13, 14, 13, 11, 13,
        18, 18, 16, 18, 14, 16, 13, 14,
        18, 16, 14, 16, 14, 13, 12, 11,
        // slots 35..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    },
    // Melody 3: B flat minor, rising to D flat at the top of the third phrase.
    {
         8, 11, 15, 15, 16, 15, 13, 11, 13, 15, 11,
        15, 16, 18, 20, 18, 16, 15, 16, 18, 19, 20,
        23, 22, 20, 18, 20, 16, 18, 15, 13, 15, 16, 15,
        20, 18, 16, 15, 13, 11, 13, 15, 10, 11,  8,
        // slots 46..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,
    },
    // Melody 4: B minor, with the leading tone A sharp in both octaves.
    {
        16, 17, 16, 14, 12, 14, 16, 12, 11,  9, 11,
        16, 17, 16, 14, 12, 11, 12, 14, 16, 18, 20, 21,
        21, 20, 21, 17, 19, 17, 16, 17, 14, 12, 16,
        14, 12, 11,  9,  8,  9, 11, 12, 11,  8,  9,
        // slots 46..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,
    },
};

// Duration per slot in units of 400 ms; 0 marks an empty slot.
const std::int32_t StoredBESM4Dlit[4][64] = {
    // Melody 1.
    {
         1,  1,  1,  1,  1,  1,  2,
         1,  1,  1,  1,  1,  1,  2,
         1,  1,  1,  1,  1,  1,  2,
         1,  1,  2,  1,  1,  2,
        // slots 28..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,
    },
    // Melody 2.
    {
         2,  1,  1,  2,  2,  2,  1,  1,  4,
         2,  2,  1,  1,  2,  1,  1,  2,  4,
         2,  1,  1,  2,  2,  2,  2,  4,
         2,  2,  2,  1,  1,  2,  2,  4,
        // slots 35..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
    },
    // Melody 3.
    {
         1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  4,
         1,  1,  1,  1,  1,  1,  1,  1,  2,  2,  4,
         1,  1,  1,  1,  2,  1,  1,  1,  1,  1,  1,  4,
         1,  1,  1,  1,  2,  1,  1,  2,  1,  1,  4,
        // slots 46..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,
    },
    // Melody 4.
    {
         2,  1,  1,  1,  1,  1,  1,  2,  1,  1,  4,
         2,  1,  1,  1,  1,  1,  1,  1,  1,  1,  1,  4,
         1,  1,  1,  1,  2,  1,  1,  2,  1,  1,  4,
         1,  1,  1,  1,  2,  1,  1,  2,  1,  1,  4,
        // slots 46..64 are empty
         0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,
         0,  0,  0,
    },
};
// clang-format on
