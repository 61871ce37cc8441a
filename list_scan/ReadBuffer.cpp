// SPDX-License-Identifier: GPL-3.0-or-later
#include "list_scan/ReadBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <new>

namespace {

constexpr std::size_t PageSize = 4096;

} // namespace

PageAlignedBuffer AllocatePageAligned(std::size_t size) {
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // whole pages: 5000 becomes 8192.
    void* block = std::aligned_alloc(PageSize, (size + PageSize - 1) / PageSize * PageSize);
    if (!block)
        throw std::bad_alloc();
    return PageAlignedBuffer(static_cast<unsigned char*>(block));
}

bool ReadWholeAt(int fd, unsigned char* buffer, std::size_t size, std::int64_t offset) {
    std::size_t got = 0;
    while (got < size) {
        // pread leaves the descriptor's own file position alone, so threads can share fd.
        const ssize_t n = ::pread(fd, buffer + got, size - got, offset + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR)
            continue;
        // 0 means the file ended before size bytes came.
        if (n <= 0)
            return false;
        got += static_cast<std::size_t>(n);
    }
    return true;
}
