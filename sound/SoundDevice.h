#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "TimedSilence.h"
#include "ToneOutput.h"
#include "ToneSynthesizer.h"
#include "WaitClock.h"

class AudioStream;

// The computer's sound output. One instance serves one play command: its
// stream stays open from the first request to the last, so the notes join
// without gaps, and the destructor plays out what is buffered so that the
// last note is heard whole. Each request returns once its samples are in the
// stream, which is what keeps the time.
//
// Without a usable device it says so once per process on stderr and hands
// every request to a TimedSilence instead, so a play command takes as long
// as with sound.
class SoundDevice : public ToneOutput {
  public:
    // Opens the default output device.
    SoundDevice();
    // Never opens a device: waits out every request on clock.
    explicit SoundDevice(WaitClock& clock);
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;

    // Called about every PumpIntervalMs while a request blocks, so that the
    // windows can repaint during playback.
    void SetPump(std::function<void()> pump);
    static constexpr std::int64_t PumpIntervalMs = TimedSilence::PumpIntervalMs;

    bool HasDevice() const { return stream_ != nullptr; }

  private:
    class StreamSink;

    SteadyWaitClock steadyClock_;
    TimedSilence silence_;
    std::unique_ptr<AudioStream> stream_;
    std::unique_ptr<StreamSink> sink_;
    std::unique_ptr<ToneSynthesizer> synthesizer_;
    ToneOutput* output_ = &silence_; // the synthesizer while a stream plays
};
