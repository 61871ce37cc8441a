// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <vector>

#include "sound/ToneOutput.h"

// Keeps every request instead of sounding it; returns at once.
class ToneRecorder : public ToneOutput {
  public:
    struct Request {
        std::uint32_t frequencyHz; // 0 for a silent rest
        std::uint32_t durationMs;
        bool rest;
        bool operator==(const Request&) const = default;
    };

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    std::vector<Request> requests;
};
