// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ProgressLine.h"

#include <unistd.h>

ProgressLine::ProgressLine(std::FILE* stream, std::chrono::milliseconds delay)
    : stream_(stream), shown_(::isatty(::fileno(stream)) == 1), delay_(delay) {}

ProgressLine::~ProgressLine() {
    Clear();
}

void ProgressLine::Show(const std::string& text) {
    if (!shown_ || Clock::now() - start_ < delay_)
        return;
    // Appended to the "\r", not added to it: at -O3 GCC 12 takes that
    // addition for an overlapping copy (-Wrestrict).
    std::string line = "\r";
    line.append(text);
    std::fputs(line.c_str(), stream_);
    std::fflush(stream_);
    drawn_ = true;
}

void ProgressLine::Clear() {
    if (!drawn_)
        return;
    // Back to the line's start, the rest of the line wiped.
    std::fputs("\r\x1b[K", stream_);
    std::fflush(stream_);
    drawn_ = false;
}
