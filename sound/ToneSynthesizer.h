// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "sound/PlaybackStop.h"
#include "sound/SampleSink.h"
#include "sound/ToneOutput.h"

// Turns tone requests into samples: a square wave like the PC's tone
// generator, band-limited so that high notes do not alias, at a moderate
// level. The wave is the square's own series, every odd partial k at
// 4/(pi k) of Level up to half the sample rate and nothing above, summed
// sample by sample: the partials of a square of height Level, so every note
// has the fundamental of that square, and the ripple beside each edge rises
// above Level by the band-limited square's overshoot (at most 4/pi of it,
// for a lone sine), far from full scale. Consecutive tones join without a
// gap and keep the wave's phase; where sound starts from or falls to silence
// a short ramp keeps the edge from clicking. Where the pitch changes, the
// partials that the next note lacks fall over the last ramp of the note
// before and those it adds rise over its first, the others sounding on, so
// that the wave does not step at the change. A note that follows an equal one
// is struck anew: the one before falls to silence over its last ramp and the
// new one rises over its first, the phase running on, so that a listener
// hears two notes and not one long one. The ramps lie inside the tones, so
// every request starts at its exact sample and lasts exactly as many samples
// as asked. As a tone output it returns at once: the sink decides how long a
// request takes.
//
// With a stop to honour (the sound device's), a tone is made in pieces of a
// ramp's length: at a stop the tone under way fades out over one ramp from
// where it stands, and later requests return at once.
class ToneSynthesizer : public ToneOutput {
  public:
    static constexpr int SampleRateHz = 44100;
    // The height of the square whose partials the wave sums.
    static constexpr float Level = 0.25f;
    static constexpr std::size_t RampSamples = SampleRateHz * 3 / 1000; // 3 ms
    // Below this the tone call makes no sound (the separator is a pause).
    static constexpr std::uint32_t LowestAudibleHz = 37;

    explicit ToneSynthesizer(SampleSink& sink);

    // The stop to honour, which must outlive the synthesizer; none by default.
    void HonourStop(const PlaybackStop& stop) { stop_ = &stop; }
    bool Stopped() const override { return stop_ != nullptr && stop_->Requested(); }

    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override;
    void Rest(std::uint32_t durationMs) override;
    // Silence beyond the requested time, such as the tail that lets a sound
    // device play out its buffer. Does not count as requested time.
    void ExtraSilence(std::size_t sampleCount);
    // Ends the sound: fades out and hands over the samples still held back.
    void Finish();

    bool Sounds(std::uint32_t frequencyHz) const;
    // The samples that the requests so far ask for. Each request ends at the
    // sample nearest to its end in ms counted from the start, so rounding
    // never adds up.
    std::uint64_t RequestedSamples() const { return requestedSamples_; }

  private:
    std::uint64_t AdvanceMs(std::uint32_t durationMs);
    void UseWave(std::uint32_t frequencyHz);
    float WaveAt(double phase, std::uint64_t k, std::size_t keep, float fall) const;
    void Step();
    void Emit(const float* samples, std::size_t count);
    void ReleaseTail(bool fadeOut, std::size_t keep);
    void WriteZeros(std::uint64_t count, bool stoppable);
    void FadeOutAtStop(std::uint64_t k);

    SampleSink& sink_;
    const PlaybackStop* stop_ = nullptr;
    std::uint64_t requestedMs_ = 0;
    std::uint64_t requestedSamples_ = 0;
    double phase_ = 0.0; // position in the current period, 0..1
    bool sounding_ = false;
    // The wave of the tone that sounds, or sounded last.
    std::uint32_t frequencyHz_ = 0;
    double dt_ = 0.0;          // phase advance per sample
    std::size_t partials_ = 0; // odd partials below half the sample rate
    // How the latest tone begins: rising as a whole (from silence, or struck
    // anew), or in its partials from risingFrom_ on, the ones that the note
    // before it did not have.
    bool risesWhole_ = false;
    std::size_t risingFrom_ = 0;
    // The last samples of the latest tone wait here, as their phase and their
    // place in the tone, until the next request tells whether they lead into
    // more sound, into a note with fewer partials, or must fade out.
    std::array<double, RampSamples> tailPhase_{};
    std::array<std::uint64_t, RampSamples> tailIndex_{};
    std::size_t tailCount_ = 0;
};

// The number of samples of a whole performance of totalMs.
std::uint64_t SamplesForMs(std::uint64_t totalMs);
