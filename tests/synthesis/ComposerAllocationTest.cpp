// A composition allocates nothing: every table of the composer has a fixed
// size. Counted through the global allocation functions of this test program.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>

#include "Composer.h"
#include "RandomCases.h"

namespace {
std::atomic<long> allocations{0};
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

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
        const long before = allocations.load();
        ASSERT_GT(before, 0) << "the count does not see allocations";
        ComposeMelodNew(*st);
        ComposeMelodNew(*st);
        EXPECT_EQ(allocations.load() - before, 0);
    }
}

} // namespace
