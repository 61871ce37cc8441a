// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "sound/OutputStream.h"
#include "sound/PlaybackPosition.h"
#include "sound/PlaybackStop.h"
#include "sound/TimedSilence.h"
#include "sound/ToneOutput.h"
#include "sound/ToneSynthesizer.h"
#include "sound/WaitClock.h"

// The computer's sound output. One instance serves one play command: its
// stream stays open from the first request to the last, so the notes join
// without gaps, and the destructor plays out what is buffered so that the
// last note is heard whole. Each request returns once its samples are in the
// stream, which is what keeps the time.
//
// Without a usable device it says so once per process on stderr
// (NoSoundDeviceMessage, in the language of the run) and hands
// every request to a TimedSilence instead, so a play command takes as long
// as with sound.
//
// A stop asked for while it plays (PlaybackStop.h) fades the tone under way
// out within a few milliseconds of samples; what the stream already holds
// still plays, so the sound ends about one output latency later. The request
// heard (PlaybackPosition.h) is the one whose samples the stream is taking
// now: those handed over less the output latency.
inline constexpr const char* NoSoundDeviceMessage =
    "Не удалось открыть звуковое устройство: ноты отсчитываются по времени, но не звучат.";

class SoundDevice : public ToneOutput, public PlaybackPosition {
  public:
    // Opens the default output device.
    SoundDevice();
    // Never opens a device: waits out every request on clock.
    explicit SoundDevice(WaitClock& clock);
    // Plays on the stream given, waiting for room on clock; null is no device.
    SoundDevice(std::unique_ptr<OutputStream> stream, WaitClock& clock);
    ~SoundDevice() override;
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;
    bool Stopped() const override { return stop_.Requested(); }
    PlaybackPosition* Position() override { return this; }
    std::optional<std::size_t> HeardRequest() override;

    // Called about every PumpIntervalMs while a request blocks, so that the
    // windows can repaint during playback.
    void SetPump(std::function<void()> pump);
    static constexpr std::int64_t PumpIntervalMs = TimedSilence::PumpIntervalMs;

    bool HasDevice() const { return stream_ != nullptr; }
    bool PlaysInSilence() const override;

  private:
    class StreamSink;

    void UseStream();
    void AddRequest(std::uint32_t durationMs);

    SteadyWaitClock steadyClock_;
    WaitClock& clock_;
    PlaybackStop stop_;
    TimedSilence silence_;
    std::unique_ptr<OutputStream> stream_;
    std::unique_ptr<StreamSink> sink_;
    std::unique_ptr<ToneSynthesizer> synthesizer_;
    ToneOutput* output_ = &silence_; // the synthesizer while a stream plays
    std::uint64_t requestedMs_ = 0;  // with a stream: the time asked for so far
    RequestTimeline timeline_;       // with a stream: in samples
};
