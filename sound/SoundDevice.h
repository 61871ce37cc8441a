#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ToneOutput.h"
#include "ToneSynthesizer.h"
#include "WaitClock.h"

// The computer's sound output. One instance serves one play command: its
// stream stays open from the first request to the last, so the notes join
// without gaps, and the destructor plays out what is buffered so that the
// last note is heard whole. Each request returns once its samples are in the
// stream, which is what keeps the time.
//
// Without a usable device it says so once per process on stderr and waits
// out every request instead, so a play command takes as long as with sound.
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
    static constexpr std::int64_t PumpIntervalMs = 15;

    bool HasDevice() const { return stream_ != nullptr; }

  private:
    class StreamSink;

    void OpenDefaultOutput();
    void CloseStream();
    void Wait(std::uint32_t durationMs);
    void Pump();

    void* stream_ = nullptr; // the PortAudio stream while the device plays
    bool initialized_ = false;
    double outputLatencySeconds_ = 0.0;
    std::unique_ptr<StreamSink> sink_;
    std::unique_ptr<ToneSynthesizer> synthesizer_;

    SteadyWaitClock steadyClock_;
    WaitClock* clock_ = &steadyClock_;
    bool deadlineSet_ = false;
    std::int64_t deadlineMs_ = 0;
    std::int64_t lastPumpMs_ = 0;
    std::function<void()> pump_;
};
