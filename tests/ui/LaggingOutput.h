// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>

#include "sound/PlaybackPosition.h"
#include "sound/ToneOutput.h"
#include "ui/toolkit/Playback.h"

// A tone output that keeps time as a sound device does, without sound or
// waiting: at every request it says which request is heard, `lag` requests
// behind the one just made (an output latency), and pumps as the device does
// while the tone plays. After each pump it calls atPump with the request heard.
// A silent one keeps time as the sound device does without a device.
class LaggingOutput : public ToneOutput, public PlaybackPosition {
  public:
    using AtPump = std::function<void(std::optional<std::size_t> heard)>;
    LaggingOutput(std::size_t lag, AtPump atPump, bool silent = false)
        : lag_(lag), atPump_(std::move(atPump)), silent_(silent) {}
    void Tone(std::uint32_t, std::uint32_t) override { Request(); }
    void Rest(std::uint32_t) override { Request(); }
    PlaybackPosition* Position() override { return this; }
    std::optional<std::size_t> HeardRequest() override { return heard_; }
    bool PlaysInSilence() const override { return silent_; }

  private:
    void Request() {
        heard_ = made_ >= lag_ ? std::optional<std::size_t>(made_ - lag_) : std::nullopt;
        ++made_;
        PumpPlayback();
        if (atPump_)
            atPump_(heard_);
    }
    std::size_t lag_;
    AtPump atPump_;
    bool silent_;
    std::size_t made_ = 0;
    std::optional<std::size_t> heard_;
};
