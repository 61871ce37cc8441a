#include "TimedSilence.h"

#include <algorithm>

namespace {

// A request that starts later than this after the previous one ended starts
// its own time afresh; smaller delays are made up, so that sleeps that
// overshoot do not add up over a melody.
constexpr std::int64_t LateStartMs = 50;

} // namespace

TimedSilence::TimedSilence(WaitClock& clock) : clock_(clock) {}

void TimedSilence::Tone(std::uint32_t, std::uint32_t durationMs) {
    Wait(durationMs);
}

void TimedSilence::Rest(std::uint32_t durationMs) {
    Wait(durationMs);
}

void TimedSilence::SetPump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void TimedSilence::Wait(std::uint32_t durationMs) {
    const std::int64_t start = clock_.NowMs();
    if (!deadlineSet_ || start - deadlineMs_ > LateStartMs)
        deadlineMs_ = start;
    deadlineSet_ = true;
    deadlineMs_ += durationMs;
    for (;;) {
        const std::int64_t left = deadlineMs_ - clock_.NowMs();
        if (left <= 0)
            break;
        if (pump_) {
            clock_.SleepMs(std::min(left, PumpIntervalMs));
            pump_();
        } else {
            clock_.SleepMs(left);
        }
    }
}
