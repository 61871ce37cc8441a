// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/ToneRecorder.h"

// Appends requests in call order; the rest flag tells Rest from a Tone at 0 Hz.
void ToneRecorder::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    requests.push_back({frequencyHz, durationMs, false});
}

void ToneRecorder::Rest(std::uint32_t durationMs) {
    requests.push_back({0, durationMs, true});
}
