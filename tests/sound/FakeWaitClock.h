// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "sound/WaitClock.h"

// Time passes only when someone sleeps, each sleep overshooting by a fixed
// amount as a real one may.
class FakeWaitClock : public WaitClock {
  public:
    explicit FakeWaitClock(std::int64_t overshootMs = 0) : overshootMs_(overshootMs) {}
    std::int64_t NowMs() override { return nowMs; }
    void SleepMs(std::int64_t durationMs) override {
        EXPECT_GT(durationMs, 0);
        nowMs += durationMs + overshootMs_;
        sleptMs.push_back(durationMs);
    }
    std::int64_t nowMs = 1000;
    std::vector<std::int64_t> sleptMs; // every sleep asked for, in order

  private:
    std::int64_t overshootMs_;
};
