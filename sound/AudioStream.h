// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <memory>

#include "sound/OutputStream.h"

// The default output device as a started PortAudio stream of mono float
// samples at ToneSynthesizer::SampleRateHz. PortAudio is brought up with the
// stream and shut down with it.
class AudioStream : public OutputStream {
  public:
    // The started stream, or null when no usable device opens.
    static std::unique_ptr<AudioStream> OpenDefaultOutput();
    // Stops the stream, which drops what it still holds.
    ~AudioStream() override;
    AudioStream(const AudioStream&) = delete;
    AudioStream& operator=(const AudioStream&) = delete;

    // The frames that can be written without blocking; negative when the
    // device is gone.
    long WriteAvailable() override;
    // False when the device is gone. A late write that the stream has
    // already played around is no failure.
    bool Write(const float* samples, std::size_t count) override;

    // How long a written sample takes to be heard.
    double OutputLatencySeconds() const override { return outputLatencySeconds_; }

  private:
    AudioStream(void* stream, double outputLatencySeconds);

    void* stream_; // the PortAudio stream
    double outputLatencySeconds_;
};
