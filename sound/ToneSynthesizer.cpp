// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/ToneSynthesizer.h"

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

// The odd partials of a square wave of height 1 at phase x in radians,
// sin(kx)/k for k = 1, 3, 5, ..., summed band by band: each call adds up the
// partials from where the last one ended to partial index end (the partial
// k = 2 end - 1 the last). The sines of the odd multiples follow from one
// sine by the recurrence sin((k+2)x) = 2 cos(2x) sin(kx) - sin((k-2)x),
// exact to rounding.
class OddPartials {
  public:
    explicit OddPartials(double x) : current_(std::sin(x)) {
        twoCos2x_ = 2.0 - 4.0 * current_ * current_;
        previous_ = -current_;
    }

    double SumTo(std::size_t end) {
        double sum = 0.0;
        for (; next_ < end; ++next_) {
            sum += current_ * PartialAmplitudes[next_];
            const double following = twoCos2x_ * current_ - previous_;
            previous_ = current_;
            current_ = following;
        }
        return sum;
    }

  private:
    double current_;  // sin(kx), k the next partial
    double previous_; // sin((k-2)x)
    double twoCos2x_;
    std::size_t next_ = 0;
};

// The square's partial k has 4/(pi k) of its height: the fundamental 4/pi.
constexpr double FundamentalAmplitude = 4.0 / Pi * ToneSynthesizer::Level;

// Raised-cosine gain for sample k of a ramp of n samples, rising.
float RampGain(std::uint64_t k, std::size_t n) {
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

// The held samples are made now that it is known where they lead: into
// silence or an equal note, the whole wave falls; into a note with only
// keep partials, the partials above those fall and the others sound on, so
// that the wave at the end is the new note's at the same phase. A tail
// shorter than a ramp (a tone shorter than one) falls over its own length,
// so that the fall starts at the level where the sound stands.
void ToneSynthesizer::ReleaseTail(bool fadeOut, std::size_t keep) {
    std::array<float, RampSamples> tail;
    for (std::size_t k = 0; k < tailCount_; ++k) {
        const float fall = RampGain(tailCount_ - 1 - k, tailCount_);
        tail[k] = fadeOut ? WaveAt(tailPhase_[k], tailIndex_[k], partials_, 1.0f) * fall
                          : WaveAt(tailPhase_[k], tailIndex_[k], keep, fall);
    }
    Emit(tail.data(), tailCount_);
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

// Sample k of the latest tone at the given phase, its partials from keep on
// scaled by fall. Over the first ramp the tone rises: as a whole, or in the
// partials that the note before it did not have.
float ToneSynthesizer::WaveAt(double phase, std::uint64_t k, std::size_t keep, float fall) const {
    OddPartials wave(2.0 * Pi * phase);
    const bool rising = k < RampSamples;
    if (!rising && keep >= partials_)
        return static_cast<float>(wave.SumTo(partials_) * FundamentalAmplitude);
    const double rise = rising ? RampGain(k, RampSamples) : 1.0;
    const std::size_t risingFrom = rising && !risesWhole_ ? risingFrom_ : partials_;
    // Three bands: all partials sound below both marks, one gain applies
    // between them, both above.
    const std::size_t lower = std::min({risingFrom, keep, partials_});
    const std::size_t upper = std::min(std::max(risingFrom, keep), partials_);
    const double between = (risingFrom <= lower ? rise : 1.0) * (keep <= lower ? fall : 1.0);
    double value = wave.SumTo(lower);
    value += wave.SumTo(upper) * between;
    value += wave.SumTo(partials_) * rise * fall;
    if (rising && risesWhole_)
        value *= rise;
    return static_cast<float>(value * FundamentalAmplitude);
}

void ToneSynthesizer::Step() {
    phase_ += dt_;
    if (phase_ >= 1.0)
        phase_ -= 1.0;
}

// The wave goes on from where the tone stands for one more ramp, falling to
// silence, and the tone ends there. A tone still rising keeps rising under
// the fall, so that its level never jumps.
void ToneSynthesizer::FadeOutAtStop(std::uint64_t k) {
    std::array<float, RampSamples> fade;
    for (std::size_t j = 0; j < RampSamples; ++j) {
        fade[j] =
            WaveAt(phase_, k + j, partials_, 1.0f) * RampGain(RampSamples - 1 - j, RampSamples);
        Step();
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
    // length around the boundary while the phase runs on. At a change of
    // pitch the partials that only one of the two notes has fall over the
    // tail of the one before or rise over the start of the new one, and the
    // wave goes on without a step.
    const bool restruck = sounding_ && frequencyHz == frequencyHz_;
    const std::size_t partials = PartialsBelowNyquist(frequencyHz);
    if (sounding_)
        ReleaseTail(restruck, partials);
    else
        phase_ = 0.0;
    risesWhole_ = !sounding_ || restruck;
    risingFrom_ = std::min(partials_, partials);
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
                FadeOutAtStop(k);
            return;
        }
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count - k, piece));
        // The last samples of the tone are kept back; see tailPhase_.
        const std::uint64_t heldFrom = count - held;
        const std::size_t direct =
            k >= heldFrom ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(n, heldFrom - k));
        for (std::size_t j = 0; j < direct; ++j) {
            chunk[j] = WaveAt(phase_, k + j, partials_, 1.0f);
            Step();
        }
        Emit(chunk.data(), direct);
        for (std::size_t j = direct; j < n; ++j) {
            tailPhase_[tailCount_] = phase_;
            tailIndex_[tailCount_++] = k + j;
            Step();
        }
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
    ReleaseTail(true, partials_);
    sounding_ = false;
    WriteZeros(count, true);
}

void ToneSynthesizer::ExtraSilence(std::size_t sampleCount) {
    Finish();
    WriteZeros(sampleCount, false);
}

void ToneSynthesizer::Finish() {
    ReleaseTail(true, partials_);
    sounding_ = false;
}
