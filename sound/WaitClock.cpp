// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/WaitClock.h"

#include <chrono>
#include <thread>

// The steady clock's epoch is arbitrary, so only differences between two readings mean anything.
std::int64_t SteadyWaitClock::NowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyWaitClock::SleepMs(std::int64_t durationMs) {
    // Zero or less returns without sleeping.
    std::this_thread::sleep_for(std::chrono::milliseconds(durationMs));
}
