// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/TimedSilence.h"

#include <algorithm>

namespace {

// A request that starts later than this after the previous one ended starts
// its own time afresh; smaller delays are made up, so that sleeps that
// overshoot do not add up over a melody.
constexpr std::int64_t LateStartMs = 50;

} // namespace

TimedSilence::TimedSilence(WaitClock& clock) : clock_(clock) {}

void TimedSilence::Tone(std::uint32_t, std::uint32_t durationMs) {
    Request(durationMs);
}

void TimedSilence::Rest(std::uint32_t durationMs) {
    Request(durationMs);
}

void TimedSilence::SetPump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

std::optional<std::size_t> TimedSilence::HeardRequest() {
    return timeline_.At(clock_.NowMs());
}

void TimedSilence::Request(std::uint32_t durationMs) {
    if (Stopped())
        return;
    const std::int64_t start = StartWait(durationMs);
    timeline_.Add(start, deadlineMs_);
    WaitForDeadline();
    if (Stopped())
        timeline_.EndLatestAt(clock_.NowMs());
}

void TimedSilence::Wait(std::uint32_t durationMs) {
    if (Stopped())
        return;
    StartWait(durationMs);
    WaitForDeadline();
}

std::int64_t TimedSilence::StartWait(std::uint32_t durationMs) {
    const std::int64_t start = clock_.NowMs();
    if (!deadlineSet_ || start - deadlineMs_ > LateStartMs)
        deadlineMs_ = start;
    deadlineSet_ = true;
    const std::int64_t begins = deadlineMs_;
    deadlineMs_ += durationMs;
    return begins;
}

void TimedSilence::WaitForDeadline() {
    for (;;) {
        const std::int64_t left = deadlineMs_ - clock_.NowMs();
        if (left <= 0 || Stopped())
            break;
        std::int64_t sleep = left;
        if (pump_)
            sleep = std::min(sleep, PumpIntervalMs);
        if (watchForStop_)
            sleep = std::min(sleep, StopCheckMs);
        clock_.SleepMs(sleep);
        if (pump_)
            pump_();
    }
}
