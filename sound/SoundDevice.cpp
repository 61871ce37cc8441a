#include "SoundDevice.h"

#include <algorithm>
#include <cstdio>

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

namespace {

// What the stream is written in: 10 ms, so that the pump runs often enough.
constexpr std::size_t WriteFrames = ToneSynthesizer::SampleRateHz / 100;
// How long to wait before asking again when the stream is full.
constexpr long WaitForRoomMs = 2;
// The silence written after the last note, beyond the stream's own latency:
// stopping the stream drops what it still holds, and the sound server behind
// it may hold a little more than the stream reports.
constexpr double DrainMarginSeconds = 0.05;
// A waiting request that starts later than this after the previous one ended
// starts its own time afresh; smaller delays are made up, so that sleeps
// that overshoot do not add up over a melody.
constexpr std::int64_t LateStartMs = 50;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK print their probing to stderr, dozens of lines when there is
// no device. Their own hooks send it nowhere.
void QuietAudioLibraries() {
    static bool done = false;
    if (done)
        return;
    done = true;
    snd_lib_error_set_handler(IgnoreAlsaMessage);
    jack_set_error_function(IgnoreJackMessage);
    jack_set_info_function(IgnoreJackMessage);
}

void ReportNoDevice() {
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    std::fputs("No sound device could be opened: the tones are timed but not heard.\n", stderr);
    std::fflush(stderr);
}

} // namespace

// Hands the synthesizer's samples to the stream. Should the stream fail in
// the middle of a command, the rest of it is waited out instead.
class SoundDevice::StreamSink : public SampleSink {
  public:
    explicit StreamSink(SoundDevice& device) : device_(device) {}

    void Write(const float* samples, std::size_t count) override {
        while (count > 0) {
            if (failed_) {
                const std::size_t n = std::min(count, WriteFrames);
                device_.Wait(static_cast<std::uint32_t>(n * 1000 / ToneSynthesizer::SampleRateHz));
                samples += n;
                count -= n;
                continue;
            }
            // Only what the stream has room for is written, so that the pump
            // runs on time however the device sizes its periods.
            const long room = Pa_GetStreamWriteAvailable(device_.stream_);
            if (room < 0) {
                Fail();
                continue;
            }
            if (room == 0) {
                device_.Pump();
                Pa_Sleep(WaitForRoomMs);
                continue;
            }
            const std::size_t n = std::min({count, WriteFrames, static_cast<std::size_t>(room)});
            const PaError err =
                Pa_WriteStream(device_.stream_, samples, static_cast<unsigned long>(n));
            // An underflow is a late write that the stream has already
            // played around; anything else means the device is gone.
            if (err != paNoError && err != paOutputUnderflowed) {
                Fail();
                continue;
            }
            device_.Pump();
            samples += n;
            count -= n;
        }
    }

    bool Failed() const { return failed_; }

  private:
    void Fail() {
        failed_ = true;
        ReportNoDevice();
    }

    SoundDevice& device_;
    bool failed_ = false;
};

SoundDevice::SoundDevice() {
    OpenDefaultOutput();
}

SoundDevice::SoundDevice(WaitClock& clock) : clock_(&clock) {}

SoundDevice::~SoundDevice() {
    if (stream_ != nullptr && !sink_->Failed()) {
        const double drainSeconds = outputLatencySeconds_ + DrainMarginSeconds;
        synthesizer_->ExtraSilence(
            static_cast<std::size_t>(drainSeconds * ToneSynthesizer::SampleRateHz));
    }
    CloseStream();
}

void SoundDevice::OpenDefaultOutput() {
    QuietAudioLibraries();
    if (Pa_Initialize() != paNoError) {
        ReportNoDevice();
        return;
    }
    initialized_ = true;
    const PaDeviceIndex device = Pa_GetDefaultOutputDevice();
    const PaDeviceInfo* info = device == paNoDevice ? nullptr : Pa_GetDeviceInfo(device);
    if (info == nullptr) {
        CloseStream();
        ReportNoDevice();
        return;
    }
    PaStreamParameters parameters{};
    parameters.device = device;
    parameters.channelCount = 1;
    parameters.sampleFormat = paFloat32;
    // The high latency leaves room for a repaint between two writes.
    parameters.suggestedLatency = info->defaultHighOutputLatency;
    PaStream* stream = nullptr;
    if (Pa_OpenStream(&stream, nullptr, &parameters, ToneSynthesizer::SampleRateHz,
                      paFramesPerBufferUnspecified, paClipOff, nullptr, nullptr) != paNoError) {
        CloseStream();
        ReportNoDevice();
        return;
    }
    if (Pa_StartStream(stream) != paNoError) {
        Pa_CloseStream(stream);
        CloseStream();
        ReportNoDevice();
        return;
    }
    stream_ = stream;
    const PaStreamInfo* streamInfo = Pa_GetStreamInfo(stream);
    outputLatencySeconds_ =
        streamInfo != nullptr ? streamInfo->outputLatency : parameters.suggestedLatency;
    sink_ = std::make_unique<StreamSink>(*this);
    synthesizer_ = std::make_unique<ToneSynthesizer>(*sink_);
}

void SoundDevice::CloseStream() {
    if (stream_ != nullptr) {
        Pa_StopStream(stream_);
        Pa_CloseStream(stream_);
        stream_ = nullptr;
    }
    if (initialized_) {
        Pa_Terminate();
        initialized_ = false;
    }
}

void SoundDevice::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    if (synthesizer_)
        synthesizer_->Tone(frequencyHz, durationMs);
    else
        Wait(durationMs);
}

void SoundDevice::Rest(std::uint32_t durationMs) {
    if (synthesizer_)
        synthesizer_->Silence(durationMs);
    else
        Wait(durationMs);
}

void SoundDevice::SetPump(std::function<void()> pump) {
    pump_ = std::move(pump);
}

void SoundDevice::Pump() {
    if (!pump_)
        return;
    const std::int64_t now = clock_->NowMs();
    if (now - lastPumpMs_ < PumpIntervalMs - 5)
        return;
    lastPumpMs_ = now;
    pump_();
}

void SoundDevice::Wait(std::uint32_t durationMs) {
    const std::int64_t start = clock_->NowMs();
    if (!deadlineSet_ || start - deadlineMs_ > LateStartMs)
        deadlineMs_ = start;
    deadlineSet_ = true;
    deadlineMs_ += durationMs;
    for (;;) {
        const std::int64_t left = deadlineMs_ - clock_->NowMs();
        if (left <= 0)
            break;
        if (pump_) {
            clock_->SleepMs(std::min(left, PumpIntervalMs));
            pump_();
        } else {
            clock_->SleepMs(left);
        }
    }
}
