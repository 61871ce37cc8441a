// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RecordingToneOutput.h"

// Appends requests to the caller's list, a tone before its callback runs, so the callback already
// finds it there.
void RecordingToneOutput::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    requests_.push_back({frequencyHz, durationMs, false});
    if (onTone_)
        onTone_();
}

// A rest is stored with frequency 0 and does not run onTone_.
void RecordingToneOutput::Rest(std::uint32_t durationMs) {
    requests_.push_back({0, durationMs, true});
}
