// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// A buffer that a file is read into. It starts on a page boundary: the
// kernel copies a file into such a buffer several times faster than into one
// that starts a few bytes into a page, which is where a large block from
// malloc starts.
struct FreeReadBuffer {
    void operator()(unsigned char* p) const noexcept { std::free(p); }
};
using PageAlignedBuffer = std::unique_ptr<unsigned char[], FreeReadBuffer>;

// Throws std::bad_alloc when there is no memory for it.
PageAlignedBuffer AllocatePageAligned(std::size_t size);

// Fills buffer[0, size) from offset of fd with pread, taking up reads that a
// signal cut short; false when a read fails or the file ends first.
bool ReadWholeAt(int fd, unsigned char* buffer, std::size_t size, std::int64_t offset);
