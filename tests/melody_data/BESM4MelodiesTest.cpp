// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/BESM4Melodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// What each built-in melody must look like: which slots it uses, the range of
// its note numbers once start-up has lowered them (both ends reached), the
// durations it uses and its length in units of 400 ms.
struct MelodyShape {
    // Counted from 1, so the stored tables are indexed with melody - 1.
    int melody;
    int usedSlots;
    // As heard after lowering by 6, not as stored: melody 3 has 2..17 here and 8..23 in the table.
    int lowestNote;
    int highestNote;
    std::set<std::int32_t> durations;
    // The sum of the durations: 32 units of 400 ms last 12.8 seconds and 64 last 25.6.
    int totalUnits;
};

const MelodyShape Shapes[] = {
    {1, 27, 7, 15, {1, 2}, 32},
    {2, 34, 5, 12, {1, 2, 4}, 64},
    {3, 45, 2, 17, {1, 2, 4}, 64},
    {4, 45, 2, 15, {1, 2, 4}, 64},
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of MelodyShape.
void PrintTo(const MelodyShape& shape, std::ostream* os) {
    *os << "melody " << shape.melody << ", slots 1.." << shape.usedSlots << ", notes "
        << shape.lowestNote << ".." << shape.highestNote << ", " << shape.totalUnits << " units";
}

class BESM4MelodyShape : public ::testing::TestWithParam<MelodyShape> {};

TEST_P(BESM4MelodyShape, UsedSlotsFormOneRunFromSlotOneThenEmptySlots) {
    const MelodyShape& shape = GetParam();
    const std::int32_t* nota = StoredBESM4Nota[shape.melody - 1];
    const std::int32_t* dlit = StoredBESM4Dlit[shape.melody - 1];
    for (int slot = 1; slot <= 64; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        if (slot <= shape.usedSlots) {
            // The limits 8 and 23 hold for all four melodies together: they are the lowest note 2
            // and the highest 17 of the table above, each raised by 6.
            EXPECT_GE(nota[slot - 1], 8);
            EXPECT_LE(nota[slot - 1], 23);
            EXPECT_TRUE(dlit[slot - 1] == 1 || dlit[slot - 1] == 2 || dlit[slot - 1] == 4)
                << "duration " << dlit[slot - 1];
        } else {
            // Both values have to be 0, so a stray duration in an empty slot fails here too.
            EXPECT_EQ(nota[slot - 1], 0);
            EXPECT_EQ(dlit[slot - 1], 0);
        }
    }
}

TEST_P(BESM4MelodyShape, LoweredNotesReachBothEndsOfTheRange) {
    const MelodyShape& shape = GetParam();
    const std::int32_t* nota = StoredBESM4Nota[shape.melody - 1];
    std::vector<std::int32_t> lowered;
    for (int slot = 1; slot <= shape.usedSlots; ++slot) {
        // The same step of 6 as at start-up: a stored 16 becomes 10.
        lowered.push_back(nota[slot - 1] - 6);
    }
    EXPECT_EQ(*std::min_element(lowered.begin(), lowered.end()), shape.lowestNote);
    EXPECT_EQ(*std::max_element(lowered.begin(), lowered.end()), shape.highestNote);
}

TEST_P(BESM4MelodyShape, UsesExactlyItsDurationsAndLastsItsUnits) {
    const MelodyShape& shape = GetParam();
    const std::int32_t* dlit = StoredBESM4Dlit[shape.melody - 1];
    std::set<std::int32_t> used;
    int units = 0;
    for (int slot = 1; slot <= 64; ++slot) {
        // Empty slots hold 0, which would otherwise enter the set and never match the expected
        // durations. The sum below can take them in, as they add nothing.
        if (dlit[slot - 1] != 0) {
            used.insert(dlit[slot - 1]);
        }
        units += dlit[slot - 1];
    }
    EXPECT_EQ(used, shape.durations);
    EXPECT_EQ(units, shape.totalUnits);
}

INSTANTIATE_TEST_SUITE_P(AllFour, BESM4MelodyShape, ::testing::ValuesIn(Shapes),
                         [](const testing::TestParamInfo<MelodyShape>& info) {
                             return "Melody" + std::to_string(info.param.melody);
                         });

TEST(BESM4Melodies, MelodyOneOpensWithItsFiveOneUnitNotes) {
    // Stored values, before the lowering by 6.
    const std::int32_t opening[] = {16, 18, 20, 20, 20};
    for (int slot = 1; slot <= 5; ++slot) {
        EXPECT_EQ(StoredBESM4Nota[0][slot - 1], opening[slot - 1]) << "slot " << slot;
        EXPECT_EQ(StoredBESM4Dlit[0][slot - 1], 1) << "slot " << slot;
    }
}

} // namespace
