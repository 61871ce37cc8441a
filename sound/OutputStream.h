// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>

// A started output of mono float samples at ToneSynthesizer::SampleRateHz,
// written without blocking: the sound device's stream (AudioStream), or a
// test's stand-in that plays on a fake clock.
class OutputStream {
  public:
    virtual ~OutputStream() = default;
    // The frames that can be written without blocking; negative when the
    // device is gone.
    virtual long WriteAvailable() = 0;
    // False when the device is gone.
    virtual bool Write(const float* samples, std::size_t count) = 0;
    // How long a written sample takes to be heard.
    virtual double OutputLatencySeconds() const = 0;
};
