// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// Where rendered sound goes: the sound device's stream or a WAV file. Samples
// are mono floats in -1..1 at ToneSynthesizer::SampleRateHz.
class SampleSink {
  public:
    virtual ~SampleSink() = default;
    virtual void Write(const float* samples, std::size_t count) = 0;
};
