// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>

#include "sound/PlaybackStop.h"
#include "sound/ToneOutput.h"
#include "sound/ToneRecorder.h"
#include "ui/toolkit/Playback.h"

// A recorded play that keeps time as the sound device does: each tone pumps
// the events a few times, and a stop ends it.
class StoppableOutput : public ToneOutput {
  public:
    StoppableOutput(ToneRecorder& recorder, std::function<void()>& onTone)
        : recorder_(recorder), onTone_(onTone) {}
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override {
        if (Stopped())
            return;
        recorder_.Tone(frequencyHz, durationMs);
        if (onTone_)
            onTone_();
        for (int i = 0; i < 3 && !Stopped(); ++i)
            PumpPlayback();
    }
    void Rest(std::uint32_t durationMs) override {
        if (!Stopped())
            recorder_.Rest(durationMs);
    }
    bool Stopped() const override { return stop_.Requested(); }

  private:
    ToneRecorder& recorder_;
    std::function<void()>& onTone_;
    PlaybackStop stop_;
};
