// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/SoundDevice.h"

#include <algorithm>
#include <cstdio>

#include "sound/AudioStream.h"
#include "texts/Language.h"

namespace {

// What the stream is written in: 10 ms, so that the pump runs often enough.
constexpr std::size_t WriteFrames = ToneSynthesizer::SampleRateHz / 100;
// How long to wait before asking again when the stream is full.
constexpr std::int64_t WaitForRoomMs = 2;
// The silence written after the last note, beyond the stream's own latency:
// stopping the stream drops what it still holds, and the sound server behind
// it may hold a little more than the stream reports.
constexpr double DrainMarginSeconds = 0.05;

void ReportNoDevice() {
    static bool reported = false;
    if (reported)
        return;
    reported = true;
    const std::string report = Tr(NoSoundDeviceMessage) + "\n";
    std::fputs(report.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

// Hands the synthesizer's samples to the stream, no more at a time than it
// has room for, so that the pump runs on time however the device sizes its
// periods. Should the stream fail in the middle of a command, the rest of it
// is waited out in silence instead.
class SoundDevice::StreamSink : public SampleSink {
  public:
    StreamSink(OutputStream& stream, TimedSilence& silence, WaitClock& clock)
        : stream_(stream), silence_(silence), clock_(clock) {}

    void SetPump(std::function<void()> pump) { pump_ = std::move(pump); }
    bool Failed() const { return failed_; }
    // The samples handed over so far, or waited out in their place.
    std::uint64_t Frames() const { return frames_; }

    void Write(const float* samples, std::size_t count) override {
        while (count > 0) {
            if (failed_) {
                const std::size_t n = std::min(count, WriteFrames);
                silence_.Wait(static_cast<std::uint32_t>(n * 1000 / ToneSynthesizer::SampleRateHz));
                frames_ += n;
                samples += n;
                count -= n;
                continue;
            }
            const long room = stream_.WriteAvailable();
            if (room < 0) {
                Fail();
                continue;
            }
            if (room == 0) {
                Pump();
                clock_.SleepMs(WaitForRoomMs);
                continue;
            }
            const std::size_t n = std::min({count, WriteFrames, static_cast<std::size_t>(room)});
            if (!stream_.Write(samples, n)) {
                Fail();
                continue;
            }
            frames_ += n;
            Pump();
            samples += n;
            count -= n;
        }
    }

  private:
    void Fail() {
        failed_ = true;
        ReportNoDevice();
    }

    // The writes come faster than the pump needs to run.
    void Pump() {
        if (!pump_)
            return;
        const std::int64_t now = clock_.NowMs();
        if (now - lastPumpMs_ < PumpIntervalMs - 5)
            return;
        lastPumpMs_ = now;
        pump_();
    }

    OutputStream& stream_;
    TimedSilence& silence_;
    WaitClock& clock_;
    bool failed_ = false;
    std::uint64_t frames_ = 0;
    std::int64_t lastPumpMs_ = 0;
    std::function<void()> pump_;
};

SoundDevice::SoundDevice()
    : clock_(steadyClock_), silence_(steadyClock_), stream_(AudioStream::OpenDefaultOutput()) {
    // varnel plays without a pump and must still stop at once on a signal.
    silence_.WatchForStop();
    if (!stream_) {
        ReportNoDevice();
        return;
    }
    UseStream();
}

SoundDevice::SoundDevice(WaitClock& clock) : clock_(clock), silence_(clock) {}

SoundDevice::SoundDevice(std::unique_ptr<OutputStream> stream, WaitClock& clock)
    : clock_(clock), silence_(clock), stream_(std::move(stream)) {
    silence_.WatchForStop();
    if (stream_)
        UseStream();
}

void SoundDevice::UseStream() {
    sink_ = std::make_unique<StreamSink>(*stream_, silence_, clock_);
    synthesizer_ = std::make_unique<ToneSynthesizer>(*sink_);
    synthesizer_->HonourStop(stop_);
    output_ = synthesizer_.get();
}

SoundDevice::~SoundDevice() {
    if (stream_ && !sink_->Failed()) {
        const double drainSeconds = stream_->OutputLatencySeconds() + DrainMarginSeconds;
        synthesizer_->ExtraSilence(
            static_cast<std::size_t>(drainSeconds * ToneSynthesizer::SampleRateHz));
    }
}

// The request goes on the time line before it blocks, so that the pump can
// already find it while it sounds.
void SoundDevice::AddRequest(std::uint32_t durationMs) {
    if (!stream_ || Stopped())
        return;
    const auto start = static_cast<std::int64_t>(SamplesForMs(requestedMs_));
    requestedMs_ += durationMs;
    timeline_.Add(start, static_cast<std::int64_t>(SamplesForMs(requestedMs_)));
}

void SoundDevice::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    AddRequest(durationMs);
    output_->Tone(frequencyHz, durationMs);
}

void SoundDevice::Rest(std::uint32_t durationMs) {
    AddRequest(durationMs);
    output_->Rest(durationMs);
}

bool SoundDevice::PlaysInSilence() const {
    return !stream_ || sink_->Failed();
}

std::optional<std::size_t> SoundDevice::HeardRequest() {
    if (!stream_)
        return silence_.HeardRequest();
    const auto latencyFrames =
        static_cast<std::int64_t>(stream_->OutputLatencySeconds() * ToneSynthesizer::SampleRateHz);
    const std::int64_t heard = static_cast<std::int64_t>(sink_->Frames()) - latencyFrames;
    if (Stopped())
        timeline_.EndLatestAt(static_cast<std::int64_t>(sink_->Frames()));
    return timeline_.At(heard);
}

void SoundDevice::SetPump(std::function<void()> pump) {
    if (sink_)
        sink_->SetPump(pump);
    silence_.SetPump(std::move(pump));
}
