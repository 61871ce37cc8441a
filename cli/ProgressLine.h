// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

// The line that tells a person at a terminal how far a long command is: a
// sweep's combinations, a play's time. It is written over in place and taken
// away at the end (or when the object goes). Nothing at all when the stream
// is no terminal, and nothing before delay has passed, so that a command over
// within a moment shows none.
class ProgressLine {
  public:
    explicit ProgressLine(std::FILE* stream = stderr,
                          std::chrono::milliseconds delay = std::chrono::milliseconds(0));
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // The line now, in place of the one before.
    void Show(const std::string& text);
    void Clear();

  private:
    using Clock = std::chrono::steady_clock;
    std::FILE* stream_;
    bool shown_;
    bool drawn_ = false;
    std::chrono::milliseconds delay_;
    Clock::time_point start_ = Clock::now();
};
