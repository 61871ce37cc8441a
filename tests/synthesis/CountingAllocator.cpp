// SPDX-License-Identifier: GPL-3.0-or-later
// Global allocation functions that count every allocation of the program
// that links them, so that a test or a benchmark can show that a composition
// allocates nothing.
#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/synthesis/CountingAllocator.h"

namespace {
std::atomic<long> allocations{0};
}

long AllocationCount() {
    return allocations.load();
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
