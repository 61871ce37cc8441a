// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "sound/OutputStream.h"
#include "sound/PlaybackStop.h"
#include "sound/ToneSynthesizer.h"
#include "tests/sound/FakeWaitClock.h"

// A fake clock on which a stop is asked for once the time reaches stopAtMs,
// as if Escape or Ctrl+C came then; stoppedAtMs is when it was asked.
class StopClock : public FakeWaitClock {
  public:
    explicit StopClock(std::int64_t stopAt) : stopAtMs(stopAt) {}
    void SleepMs(std::int64_t durationMs) override {
        FakeWaitClock::SleepMs(durationMs);
        if (stoppedAtMs < 0 && nowMs >= stopAtMs) {
            stoppedAtMs = nowMs;
            RequestPlaybackStop();
        }
    }
    std::int64_t stopAtMs;
    std::int64_t stoppedAtMs = -1;
};

// A sound card on the fake clock: it takes SampleRateHz frames a second from a
// buffer of capacityFrames, which is its output latency, and keeps every
// sample written in samples, which outlives it.
class FakeStream : public OutputStream {
  public:
    FakeStream(FakeWaitClock& clock, long capacityFrames, std::vector<float>& written)
        : samples(written), clock_(clock), capacityFrames_(capacityFrames), startMs_(clock.nowMs) {}
    long WriteAvailable() override {
        return capacityFrames_ - static_cast<long>(samples.size() - Consumed());
    }
    bool Write(const float* data, std::size_t count) override {
        samples.insert(samples.end(), data, data + count);
        return true;
    }
    double OutputLatencySeconds() const override {
        return static_cast<double>(capacityFrames_) / ToneSynthesizer::SampleRateHz;
    }
    std::vector<float>& samples;

  private:
    std::size_t Consumed() const {
        const auto played = static_cast<std::size_t>((clock_.nowMs - startMs_) *
                                                     ToneSynthesizer::SampleRateHz / 1000);
        return std::min(played, samples.size());
    }
    FakeWaitClock& clock_;
    long capacityFrames_;
    std::int64_t startMs_;
};
