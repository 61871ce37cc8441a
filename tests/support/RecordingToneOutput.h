// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "sound/ToneOutput.h"
#include "sound/ToneRecorder.h"

// Writes every request down in a list that outlives the output: the play
// commands make an output of their own each time. onTone, when set, runs at
// every tone, while the melody plays.
class RecordingToneOutput : public ToneOutput {
  public:
    RecordingToneOutput(std::vector<ToneRecorder::Request>& requests,
                        const std::function<void()>& onTone)
        : requests_(requests), onTone_(onTone) {}
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

  private:
    std::vector<ToneRecorder::Request>& requests_;
    const std::function<void()>& onTone_;
};
