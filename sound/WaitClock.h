// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The clock that keeps the timing when no sound device plays the tones.
// Tests give their own, so that no test has to sleep.
class WaitClock {
  public:
    virtual ~WaitClock() = default;
    virtual std::int64_t NowMs() = 0;
    virtual void SleepMs(std::int64_t durationMs) = 0;
};

// The real one: the monotonic clock and a thread sleep.
class SteadyWaitClock : public WaitClock {
  public:
    std::int64_t NowMs() override;
    void SleepMs(std::int64_t durationMs) override;
};
