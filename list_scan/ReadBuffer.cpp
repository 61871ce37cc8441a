// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/ReadBuffer.h"

#include <new>

namespace {

constexpr std::size_t PageSize = 4096;

} // namespace

PageAlignedBuffer AllocatePageAligned(std::size_t size) {
    // aligned_alloc wants a multiple of the alignment, so the size is rounded up: 5000 bytes
    // become 8192, 4096 stay 4096.
    void* block = std::aligned_alloc(PageSize, (size + PageSize - 1) / PageSize * PageSize);
    if (!block)
        throw std::bad_alloc();
    return PageAlignedBuffer(static_cast<unsigned char*>(block));
}
