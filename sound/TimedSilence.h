#pragma once

#include <cstdint>
#include <functional>

#include "ToneOutput.h"
#include "WaitClock.h"

// Plays nothing and waits out every request on a clock, so that a play
// command without a sound device takes as long as with one.
//
// Each wait runs to a deadline kept from one request to the next: a sleep
// that overshoots is made up by the next request instead of adding up over a
// melody. A request that comes late starts its own time afresh.
class TimedSilence : public ToneOutput {
  public:
    // How long one sleep lasts at most while a pump is set.
    static constexpr std::int64_t PumpIntervalMs = 15;

    explicit TimedSilence(WaitClock& clock);

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    // Called after every sleep of at most PumpIntervalMs, so that the windows
    // can repaint during the wait. Without a pump one sleep covers a request.
    void SetPump(std::function<void()> pump);

    // Returns when durationMs more has passed since the previous wait ended.
    void Wait(std::uint32_t durationMs);

  private:
    WaitClock& clock_;
    bool deadlineSet_ = false;
    std::int64_t deadlineMs_ = 0;
    std::function<void()> pump_;
};
