// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "cli/ProgressLine.h"
#include "sound/ToneOutput.h"

// "1:05", the minutes and the whole seconds of a time.
std::string MinutesAndSeconds(std::uint64_t ms);

// Plays on an output and shows on a progress line the time played of the
// whole, "сыграно 0:12 из 1:38", before each request: a play on the sound
// device is long and otherwise silent on a terminal.
class PlayedTimeOutput : public ToneOutput {
  public:
    PlayedTimeOutput(ToneOutput& output, std::uint64_t totalMs, ProgressLine& line)
        : output_(output), totalMs_(totalMs), line_(line) {}

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;
    bool Stopped() const override { return output_.Stopped(); }
    PlaybackPosition* Position() override { return output_.Position(); }
    bool PlaysInSilence() const override { return output_.PlaysInSilence(); }

  private:
    void ShowPlayed();

    ToneOutput& output_;
    std::uint64_t totalMs_;
    std::uint64_t playedMs_ = 0;
    ProgressLine& line_;
};
