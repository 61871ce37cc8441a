// SPDX-License-Identifier: GPL-3.0-or-later
// A composition allocates nothing: every table of the composer has a fixed
// size. Counted through the global allocation functions of the test program.
#include <gtest/gtest.h>

#include <memory>

#include "synthesis/Composer.h"
#include "tests/support/RandomCases.h"
#include "tests/synthesis/CountingAllocator.h"

namespace {

TEST(ComposerAllocation, ComposingAllocatesNothing) {
    const OrderKind orders[] = {OrderKind::PermutationFromOne, OrderKind::Repeats,
                                OrderKind::Anything};
    CaseRandom rnd(99);
    for (OrderKind order : orders) {
        auto st = std::make_unique<MelodyState>();
        MakeSources(rnd, *st, SourceKind::NearCopies);
        MakeOrder(rnd, *st, order);
        MakeRanks(rnd, *st);
        st->MinStat = 3;
        const long before = AllocationCount();
        ASSERT_GT(before, 0) << "the count does not see allocations";
        ComposeMelodNew(*st);
        ComposeMelodNew(*st);
        EXPECT_EQ(AllocationCount() - before, 0);
    }
}

} // namespace
