#pragma once

#include <cstdint>

// The one sound operation of the program: a tone of frequencyHz for durationMs,
// returning when the tone has ended. A frequency below 37 Hz is a pause.
class ToneOutput {
  public:
    virtual ~ToneOutput() = default;
    virtual void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) = 0;
    // A silent rest of durationMs (a note that has no pitch of its own).
    virtual void Rest(std::uint32_t durationMs) = 0;
};
