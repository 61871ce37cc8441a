#include "ToneSynthesizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t ChunkSamples = 1024;
constexpr double Pi = 3.14159265358979323846;

// The correction that rounds off a step of the wave at phase t (in periods,
// dt the phase advance per sample): the polynomial band-limited step.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// Raised-cosine gain for sample k of a ramp of n samples, rising.
float RampGain(std::size_t k, std::size_t n) {
    const double x = (static_cast<double>(k) + 0.5) / static_cast<double>(n);
    return static_cast<float>(0.5 - 0.5 * std::cos(Pi * x));
}

} // namespace

std::uint64_t SamplesForMs(std::uint64_t totalMs) {
    return (totalMs * ToneSynthesizer::SampleRateHz + 500) / 1000;
}

ToneSynthesizer::ToneSynthesizer(SampleSink& sink) : sink_(sink) {}

bool ToneSynthesizer::Sounds(std::uint32_t frequencyHz) const {
    // Nothing at or above half the sample rate can be represented.
    return frequencyHz >= LowestAudibleHz && frequencyHz < SampleRateHz / 2;
}

std::uint64_t ToneSynthesizer::AdvanceMs(std::uint32_t durationMs) {
    requestedMs_ += durationMs;
    const std::uint64_t end = SamplesForMs(requestedMs_);
    const std::uint64_t count = end - requestedSamples_;
    requestedSamples_ = end;
    return count;
}

void ToneSynthesizer::Emit(const float* samples, std::size_t count) {
    if (count > 0)
        sink_.Write(samples, count);
}

void ToneSynthesizer::ReleaseTail(bool fadeOut) {
    if (fadeOut) {
        for (std::size_t k = 0; k < tailCount_; ++k)
            tail_[k] *= RampGain(tailCount_ - 1 - k, RampSamples);
    }
    Emit(tail_.data(), tailCount_);
    tailCount_ = 0;
}

void ToneSynthesizer::WriteZeros(std::uint64_t count, bool stoppable) {
    static const std::array<float, ChunkSamples> zeros{};
    const std::size_t piece = stop_ != nullptr ? RampSamples : ChunkSamples;
    while (count > 0) {
        if (stoppable && Stopped())
            return;
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, piece));
        Emit(zeros.data(), n);
        count -= n;
    }
}

// The wave goes on from where the tone stands for one more ramp, falling to
// silence, and the tone ends there. A tone still rising keeps rising under
// the fall, so that its level never jumps.
void ToneSynthesizer::FadeOutAtStop(double dt, std::uint64_t k, bool fadeIn) {
    std::array<float, RampSamples> fade;
    for (std::size_t j = 0; j < RampSamples; ++j) {
        double value = phase_ < 0.5 ? 1.0 : -1.0;
        value += PolyBlep(phase_, dt);
        double half = phase_ + 0.5;
        if (half >= 1.0)
            half -= 1.0;
        value -= PolyBlep(half, dt);
        float gain = RampGain(RampSamples - 1 - j, RampSamples);
        if (fadeIn && k + j < RampSamples)
            gain *= RampGain(static_cast<std::size_t>(k + j), RampSamples);
        fade[j] = static_cast<float>(value) * Level * gain;
        phase_ += dt;
        if (phase_ >= 1.0)
            phase_ -= 1.0;
    }
    Emit(fade.data(), fade.size());
    sounding_ = false;
}

void ToneSynthesizer::Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) {
    if (Stopped()) {
        Finish();
        return;
    }
    if (!Sounds(frequencyHz)) {
        Rest(durationMs);
        return;
    }
    std::uint64_t count = AdvanceMs(durationMs);
    if (count == 0)
        return;
    const bool fadeIn = !sounding_;
    if (sounding_)
        ReleaseTail(false);
    else
        phase_ = 0.0;
    sounding_ = true;

    const double dt = static_cast<double>(frequencyHz) / SampleRateHz;
    const std::uint64_t held = std::min<std::uint64_t>(count, RampSamples);
    std::array<float, ChunkSamples> chunk;
    const std::size_t piece = stop_ != nullptr ? RampSamples : ChunkSamples;
    std::uint64_t k = 0; // sample index within this tone
    while (k < count) {
        if (Stopped()) {
            // Samples held back already belong to the tone's end: they fade as
            // at any end. Otherwise the tone fades from where it stands.
            if (tailCount_ > 0)
                Finish();
            else
                FadeOutAtStop(dt, k, fadeIn);
            return;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - k, piece));
        for (std::size_t j = 0; j < n; ++j) {
            double value = phase_ < 0.5 ? 1.0 : -1.0;
            value += PolyBlep(phase_, dt);
            double half = phase_ + 0.5;
            if (half >= 1.0)
                half -= 1.0;
            value -= PolyBlep(half, dt);
            float sample = static_cast<float>(value) * Level;
            if (fadeIn && k + j < RampSamples)
                sample *= RampGain(static_cast<std::size_t>(k + j), RampSamples);
            chunk[j] = sample;
            phase_ += dt;
            if (phase_ >= 1.0)
                phase_ -= 1.0;
        }
        // The last samples of the tone are kept back; see tail_.
        const std::uint64_t heldFrom = count - held;
        const std::size_t direct =
            k >= heldFrom ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, heldFrom - k));
        Emit(chunk.data(), direct);
        for (std::size_t j = direct; j < n; ++j)
            tail_[tailCount_++] = chunk[j];
        k += n;
    }
}

void ToneSynthesizer::Rest(std::uint32_t durationMs) {
    if (Stopped()) {
        Finish();
        return;
    }
    const std::uint64_t count = AdvanceMs(durationMs);
    if (count == 0)
        return;
    ReleaseTail(true);
    sounding_ = false;
    WriteZeros(count, true);
}

void ToneSynthesizer::ExtraSilence(std::size_t sampleCount) {
    Finish();
    WriteZeros(sampleCount, false);
}

void ToneSynthesizer::Finish() {
    ReleaseTail(true);
    sounding_ = false;
}
