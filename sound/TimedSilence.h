// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include "sound/PlaybackPosition.h"
#include "sound/PlaybackStop.h"
#include "sound/ToneOutput.h"
#include "sound/WaitClock.h"

// Plays nothing and waits out every request on a clock, so that a play
// command without a sound device takes as long as with one.
//
// Each wait runs to a deadline kept from one request to the next: a sleep
// that overshoots is made up by the next request instead of adding up over a
// melody. A request that comes late starts its own time afresh.
//
// A stop asked for after construction (PlaybackStop.h) ends the wait under
// way at its next sleep; later requests return at once. The request heard is
// the one whose time on the clock runs now.
class TimedSilence : public ToneOutput, public PlaybackPosition {
  public:
    // How long one sleep lasts at most while a pump is set.
    static constexpr std::int64_t PumpIntervalMs = 15;
    // How long one sleep lasts at most while a stop is watched for.
    static constexpr std::int64_t StopCheckMs = 10;

    explicit TimedSilence(WaitClock& clock);

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;
    bool Stopped() const override { return stop_.Requested(); }
    PlaybackPosition* Position() override { return this; }
    std::optional<std::size_t> HeardRequest() override;
    bool PlaysInSilence() const override { return true; }

    // Called after every sleep of at most PumpIntervalMs, so that the windows
    // can repaint during the wait. Without a pump one sleep covers a request.
    void SetPump(std::function<void()> pump);
    // Sleeps at most StopCheckMs at a time, so that a stop ends the wait
    // promptly also without a pump (a signal does not cut a sleep short).
    void WatchForStop() { watchForStop_ = true; }

    // Returns when durationMs more has passed since the previous wait ended,
    // or at a stop.
    void Wait(std::uint32_t durationMs);

  private:
    void Request(std::uint32_t durationMs);
    std::int64_t StartWait(std::uint32_t durationMs);
    void WaitForDeadline();

    WaitClock& clock_;
    PlaybackStop stop_;
    bool watchForStop_ = false;
    bool deadlineSet_ = false;
    std::int64_t deadlineMs_ = 0;
    std::function<void()> pump_;
    RequestTimeline timeline_; // in ms on clock_
};
