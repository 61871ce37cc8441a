#include "ToneSynthesizer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr std::size_t ChunkSamples = 1024;
constexpr double Pi = 3.14159265358979323846;

constexpr std::uint32_t NyquistHz = ToneSynthesizer::SampleRateHz / 2;

// The odd partials k with k f below half the sample rate; anything at or
// above it would sound as an alias below it.
std::size_t PartialsBelowNyquist(std::uint32_t frequencyHz) {
    const std::uint32_t highest = (NyquistHz - 1) / frequencyHz;
    return (highest + 1) / 2;
}

constexpr std::size_t MostPartials = ((NyquistHz - 1) / ToneSynthesizer::LowestAudibleHz + 1) / 2;

// 1/k for the odd partials, in order.
constexpr std::array<double, MostPartials> PartialAmplitudes = [] {
    std::array<double, MostPartials> amplitudes{};
    for (std::size_t j = 0; j < MostPartials; ++j)
        amplitudes[j] = 1.0 / static_cast<double>(2 * j + 1);
    return amplitudes;
}();

// The sum of the first n odd partials of a square wave of height 1, at phase
// x in radians: sin(kx)/k for k = 1, 3, ..., 2n-1. The sines of the odd
// multiples follow from one sine by the recurrence
// sin((k+2)x) = 2 cos(2x) sin(kx) - sin((k-2)x), exact to rounding.
double OddPartialSum(double x, std::size_t n) {
    const double s1 = std::sin(x);
    const double twoCos2x = 2.0 - 4.0 * s1 * s1;
    double previous = -s1; // sin(-x)
    double current = s1;
    double sum = s1;
    for (std::size_t j = 1; j < n; ++j) {
        const double next = twoCos2x * current - previous;
        previous = current;
        current = next;
        sum += current * PartialAmplitudes[j];
    }
    return sum;
}

// The square's partial k has 4/(pi k) of its height: the fundamental 4/pi.
constexpr double FundamentalAmplitude = 4.0 / Pi * ToneSynthesizer::Level;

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

// A tail shorter than a ramp (a tone shorter than one) falls over its own
// length, so that the fall starts at the level where the sound stands.
void ToneSynthesizer::ReleaseTail(bool fadeOut) {
    if (fadeOut) {
        for (std::size_t k = 0; k < tailCount_; ++k)
            tail_[k] *= RampGain(tailCount_ - 1 - k, tailCount_);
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

void ToneSynthesizer::UseWave(std::uint32_t frequencyHz) {
    if (frequencyHz == frequencyHz_)
        return;
    frequencyHz_ = frequencyHz;
    dt_ = static_cast<double>(frequencyHz) / SampleRateHz;
    partials_ = PartialsBelowNyquist(frequencyHz);
}

float ToneSynthesizer::NextSample() {
    const double value = OddPartialSum(2.0 * Pi * phase_, partials_) * FundamentalAmplitude;
    phase_ += dt_;
    if (phase_ >= 1.0)
        phase_ -= 1.0;
    return static_cast<float>(value);
}

// The wave goes on from where the tone stands for one more ramp, falling to
// silence, and the tone ends there. A tone still rising keeps rising under
// the fall, so that its level never jumps.
void ToneSynthesizer::FadeOutAtStop(std::uint64_t k, bool fadeIn) {
    std::array<float, RampSamples> fade;
    for (std::size_t j = 0; j < RampSamples; ++j) {
        float gain = RampGain(RampSamples - 1 - j, RampSamples);
        if (fadeIn && k + j < RampSamples)
            gain *= RampGain(static_cast<std::size_t>(k + j), RampSamples);
        fade[j] = NextSample() * gain;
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
    // An equal note is struck anew: the one before fades out over its tail
    // and this one fades in, so that the level dips to silence for a ramp's
    // length around the boundary while the phase runs on.
    const bool restruck = sounding_ && frequencyHz == frequencyHz_;
    const bool fadeIn = !sounding_ || restruck;
    if (sounding_)
        ReleaseTail(restruck);
    else
        phase_ = 0.0;
    sounding_ = true;
    UseWave(frequencyHz);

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
                FadeOutAtStop(k, fadeIn);
            return;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - k, piece));
        for (std::size_t j = 0; j < n; ++j) {
            float sample = NextSample();
            if (fadeIn && k + j < RampSamples)
                sample *= RampGain(static_cast<std::size_t>(k + j), RampSamples);
            chunk[j] = sample;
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
