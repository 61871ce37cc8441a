// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "sound/ToneSynthesizer.h"
#include "tests/sound/SampleCounting.h"

namespace {

constexpr std::size_t Ramp = ToneSynthesizer::RampSamples;
constexpr double Rate = ToneSynthesizer::SampleRateHz;
constexpr double Pi = 3.14159265358979323846;
constexpr std::size_t NoteSamples = 17640; // 400 ms

// The wave holds the partials of a square of height Level, so it rises above
// Level beside each edge by a band-limited square's overshoot: Gibbs's 9 % of
// the jump (1.179 of the height) for many partials, up to 4/pi (1.273) for a
// lone sine. Its peaks lie between these bounds, far from full scale at 1.
constexpr float LeastPeak = 1.17f * ToneSynthesizer::Level;
constexpr float MostPeak = 1.28f * ToneSynthesizer::Level;

std::vector<float> Render(const std::vector<std::pair<std::uint32_t, std::uint32_t>>& tones) {
    VectorSink sink;
    ToneSynthesizer synthesizer(sink);
    for (auto [hz, ms] : tones)
        synthesizer.Tone(hz, ms);
    synthesizer.Finish();
    return sink.samples_;
}

TEST(ToneSynthesizerTest, LengthIsTheRoundedSumOfTheDurationsWithoutDrift) {
    struct Case {
        std::vector<std::uint32_t> durationsMs;
        std::size_t samples;
    };
    const Case cases[] = {
        {{400}, 17640},
        {std::vector<std::uint32_t>(64, 400), 1128960},
        // Each 1 ms alone would be 44 samples; counted from the start they
        // come to 44.1 per ms.
        {std::vector<std::uint32_t>(10, 1), 441},
        {std::vector<std::uint32_t>(1000, 1), 44100},
        {{1, 1, 1, 1, 1}, 221}, // 220.5 rounds up
        {{0, 0, 3}, 132},
        {{2000, 400, 800, 1600}, 211680},
    };
    for (const Case& c : cases) {
        for (std::uint32_t hz : {440u, 10u}) {
            SCOPED_TRACE(::testing::Message() << c.samples << " at " << hz << " Hz");
            VectorSink sink;
            ToneSynthesizer synthesizer(sink);
            for (std::uint32_t ms : c.durationsMs)
                synthesizer.Tone(hz, ms);
            synthesizer.Finish();
            EXPECT_EQ(sink.samples_.size(), c.samples);
            EXPECT_EQ(synthesizer.RequestedSamples(), c.samples);
            const std::uint64_t sum =
                std::accumulate(c.durationsMs.begin(), c.durationsMs.end(), std::uint64_t{0});
            EXPECT_EQ(SamplesForMs(sum), c.samples);
        }
    }
}

TEST(ToneSynthesizerTest, OneNoteHasItsFrequencyAndAModerateLevel) {
    for (std::uint32_t hz : {220u, 440u, 1044u, 3520u, 6624u}) {
        SCOPED_TRACE(hz);
        const std::vector<float> s = Render({{hz, 400}});
        ASSERT_EQ(s.size(), 17640u);
        // Two crossings per period, 0.4 s of them.
        EXPECT_NEAR(CountZeroCrossings(s, 0, s.size()), 2 * 0.4 * hz, 2.0);
        EXPECT_GE(PeakOf(s, Ramp, s.size() - Ramp), LeastPeak);
        EXPECT_LE(PeakOf(s, 0, s.size()), MostPeak);
    }
}

TEST(ToneSynthesizerTest, BelowThirtySevenHzIsSilence) {
    struct Case {
        std::uint32_t hz;
        bool sounds;
    };
    for (Case c : {Case{0, false}, Case{10, false}, Case{36, false}, Case{37, true},
                   Case{15000, true}, Case{22050, false}, Case{32767, false}}) {
        SCOPED_TRACE(c.hz);
        const std::vector<float> s = Render({{c.hz, 100}});
        ASSERT_EQ(s.size(), 4410u);
        EXPECT_EQ(PeakOf(s, 0, s.size()) > 0.1f, c.sounds);
    }
}

TEST(ToneSynthesizerTest, ConsecutiveTonesJoinWithoutAGapAndRampOnlyAtTheEnds) {
    const std::vector<float> s = Render({{440, 400}, {660, 400}, {330, 400}});
    ASSERT_EQ(s.size(), 3 * 17640u);
    // The fade in and out lie inside the first and last notes.
    EXPECT_LT(std::fabs(s.front()), 0.01f);
    EXPECT_LT(std::fabs(s.back()), 0.01f);
    // Between notes the wave keeps full level: a square wave is never near
    // zero for more than the sample or two of its edge.
    std::size_t quietRun = 0;
    std::size_t longestQuietRun = 0;
    for (std::size_t i = Ramp; i < s.size() - Ramp; ++i) {
        quietRun = std::fabs(s[i]) < 0.5f * ToneSynthesizer::Level ? quietRun + 1 : 0;
        longestQuietRun = std::max(longestQuietRun, quietRun);
    }
    EXPECT_LE(longestQuietRun, 2u);
    // Each note keeps its own pitch, exactly where it was asked for.
    EXPECT_NEAR(CountZeroCrossings(s, 0, 17640), 352, 2);
    EXPECT_NEAR(CountZeroCrossings(s, 17640, 2 * 17640), 528, 2);
    EXPECT_NEAR(CountZeroCrossings(s, 2 * 17640, 3 * 17640), 264, 2);
}

TEST(ToneSynthesizerTest, PauseAndRestAreExactSilenceAndTheToneAroundThemFades) {
    VectorSink sink;
    ToneSynthesizer synthesizer(sink);
    synthesizer.Tone(440, 100);
    synthesizer.Tone(10, 200);
    synthesizer.Rest(100);
    synthesizer.Tone(440, 100);
    synthesizer.Finish();
    const std::vector<float>& s = sink.samples_;
    ASSERT_EQ(s.size(), 22050u);
    EXPECT_EQ(PeakOf(s, 4410, 4410 + 13230), 0.0f);
    EXPECT_LT(std::fabs(s[4409]), 0.01f);  // faded out before the pause
    EXPECT_LT(std::fabs(s[17640]), 0.01f); // fades in after it
    EXPECT_GT(PeakOf(s, 17640, 17640 + Ramp), 0.2f);
}

TEST(ToneSynthesizerTest, TonesShorterThanARamp) {
    // Equal, silent and changed notes whose ramps overlap: the partials that
    // rise at a tone's start may still be rising when its end falls.
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> tones;
        std::size_t samples;
    };
    const Case cases[] = {
        {{{440, 1}, {440, 1}, {10, 1}, {880, 2}}, 221},
        {{{440, 1}, {880, 1}, {220, 2}, {6624, 1}, {220, 1}}, 265},
        {{{6624, 400}, {220, 1}, {6624, 1}, {220, 400}}, 35368},
        {{{37, 5}, {15000, 1}, {37, 5}}, 485},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.samples);
        const std::vector<float> s = Render(c.tones);
        EXPECT_EQ(s.size(), c.samples);
        EXPECT_LE(PeakOf(s, 0, s.size()), MostPeak);
        EXPECT_LT(std::fabs(s.back()), 0.01f);
    }
}

TEST(ToneSynthesizerTest, ExtraSilenceComesAfterTheFadedTail) {
    VectorSink sink;
    ToneSynthesizer synthesizer(sink);
    synthesizer.Tone(440, 400);
    synthesizer.ExtraSilence(1000);
    ASSERT_EQ(sink.samples_.size(), 17640u + 1000u);
    EXPECT_EQ(synthesizer.RequestedSamples(), 17640u);
    EXPECT_LT(std::fabs(sink.samples_[17639]), 0.01f);
    EXPECT_EQ(PeakOf(sink.samples_, 17640, sink.samples_.size()), 0.0f);
}

// The amplitude of the component at hz in the middle 16384 samples of
// s[first, first + NoteSamples), by Goertzel's recurrence through a
// Blackman-Harris window, whose side lobes (-92 dB) lie below what is asked.
double AmplitudeAt(const std::vector<float>& s, std::size_t first, double hz) {
    constexpr std::size_t N = 16384;
    const std::size_t from = first + (NoteSamples - N) / 2;
    const double w = 2.0 * Pi * hz / Rate;
    double s1 = 0.0, s2 = 0.0, windowSum = 0.0;
    for (std::size_t i = 0; i < N; ++i) {
        const double x = 2.0 * Pi * static_cast<double>(i) / (N - 1);
        const double window =
            0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
        windowSum += window;
        const double s0 = s[from + i] * window + 2.0 * std::cos(w) * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double re = s1 - s2 * std::cos(w);
    const double im = s2 * std::sin(w);
    return 2.0 * std::hypot(re, im) / windowSum;
}

double Db(double ratio) {
    return 20.0 * std::log10(ratio);
}

// Where partial k of a note at hz sounds once sampled: above half the sample
// rate it folds back below it.
double FoldedHz(double hz, int k) {
    const double f = std::fmod(k * hz, Rate);
    return f <= Rate / 2 ? f : Rate - f;
}

TEST(ToneSynthesizerTest, EveryOddPartialBelowHalfTheRateAtOneOverKAndNothingElse) {
    // From the lowest note to the highest, and the notes whose partials once
    // folded back loudest; 37 Hz has 298 partials, 15000 Hz one.
    for (std::uint32_t hz : {37u, 220u, 1044u, 3520u, 4416u, 4688u, 5568u, 6624u, 15000u}) {
        SCOPED_TRACE(hz);
        const std::vector<float> s = Render({{hz, 400}});
        const double fundamental = AmplitudeAt(s, 0, hz);
        // The fundamental of a square of height Level, 4/pi of it, however
        // few partials lie below half the rate.
        EXPECT_NEAR(Db(fundamental), Db(4 / Pi * ToneSynthesizer::Level), 0.05);
        for (int k = 2; k * hz < Rate / 2 && k <= 41; ++k) {
            SCOPED_TRACE(k);
            const double relative = AmplitudeAt(s, 0, k * hz) / fundamental;
            if (k % 2 == 1)
                EXPECT_NEAR(Db(relative), Db(1.0 / k), 0.05);
            else
                EXPECT_LT(Db(relative), -80.0);
        }
        // Where the partials above half the rate would fold back to: none
        // may sound. Only the folds that keep clear of the harmonics, whose
        // window lobes would cover them, are measured.
        int measured = 0;
        for (int k = 1; k <= 41; k += 2) {
            if (k * hz < Rate / 2)
                continue;
            const double alias = FoldedHz(hz, k);
            const double fromHarmonic = std::fabs(alias - std::round(alias / hz) * hz);
            if (fromHarmonic < 30.0 || alias < 30.0)
                continue;
            ++measured;
            EXPECT_LT(Db(AmplitudeAt(s, 0, alias) / fundamental), -80.0)
                << "partial " << k << " folded to " << alias << " Hz";
        }
        if (hz >= 3520) {
            EXPECT_GE(measured, 8);
        }
    }
}

// Every frequency the note table holds, notes 1 to 60.
std::vector<std::uint32_t> TableFrequencies() {
    std::vector<std::uint32_t> hzs;
    for (std::uint32_t octave = 1; octave <= 16; octave *= 2)
        for (std::uint32_t base :
             {220u, 232u, 246u, 261u, 276u, 293u, 308u, 329u, 348u, 369u, 392u, 414u})
            hzs.push_back(base * octave);
    return hzs;
}

TEST(ToneSynthesizerTest, EveryNoteHasTheSquaresFundamental) {
    // Band-limiting takes partials away above half the rate but leaves the
    // fundamental where the square has it, so a high note, with only a few
    // partials, sounds as loud in its fundamental as a low one.
    for (std::uint32_t hz : TableFrequencies()) {
        SCOPED_TRACE(hz);
        const std::vector<float> s = Render({{hz, 400}});
        EXPECT_NEAR(Db(AmplitudeAt(s, 0, hz)), Db(4 / Pi * ToneSynthesizer::Level), 0.05);
    }
}

TEST(ToneSynthesizerTest, EveryNotePeaksWithinTheOvershootAndNoneClips) {
    // Every frequency the note table holds and the extremes, the lone sine
    // of the highest included: each peaks within the band-limited square's
    // overshoot above Level, so none comes near full scale (a WAV export
    // keeps every sample in its 16-bit range), and each reaches it.
    std::vector<std::uint32_t> hzs = {37, 38, 100, 7349, 7351, 11025, 15000, 22049};
    for (std::uint32_t hz : TableFrequencies())
        hzs.push_back(hz);
    for (std::uint32_t hz : hzs) {
        SCOPED_TRACE(hz);
        const std::vector<float> s = Render({{hz, 400}});
        EXPECT_LE(PeakOf(s, 0, s.size()), MostPeak);
        EXPECT_GE(PeakOf(s, Ramp, s.size() - Ramp), LeastPeak);
    }
}

// The level around sample i: the highest |sample| within three samples, or
// half a period if that is shorter, so that the edges, where the wave passes
// zero for a sample or two, do not count as quiet.
float LevelAround(const std::vector<float>& s, std::size_t i, std::uint32_t hz) {
    const std::size_t half = std::min<std::size_t>(3, static_cast<std::size_t>(Rate / hz / 2));
    return PeakOf(s, i - std::min(i, half), std::min(s.size(), i + half + 1));
}

struct Dip {
    std::size_t first = 0; // first sample below half the level
    std::size_t end = 0;   // one past the last
};

// The stretch around the boundary at b where the level is below half.
Dip DipAround(const std::vector<float>& s, std::size_t b, std::uint32_t hz) {
    const float half = 0.5f * ToneSynthesizer::Level;
    Dip dip{b, b};
    while (dip.first > 0 && LevelAround(s, dip.first - 1, hz) < half)
        --dip.first;
    while (dip.end < s.size() && LevelAround(s, dip.end, hz) < half)
        ++dip.end;
    return dip;
}

TEST(ToneSynthesizerTest, AnEqualNoteIsStruckAnewAndAChangedOneIsNot) {
    struct Case {
        std::vector<std::uint32_t> hz; // 400 ms each
    };
    const Case cases[] = {
        {{440, 440, 440}}, {{443, 443, 661, 661}}, {{220, 330, 220, 220}},   {{6624, 6624, 4416}},
        {{1044, 1044}},    {{37, 37, 38}},         {{880, 1760, 880, 1760}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> tones;
        for (std::uint32_t hz : c.hz)
            tones.emplace_back(hz, 400);
        const std::vector<float> s = Render(tones);
        ASSERT_EQ(s.size(), NoteSamples * c.hz.size());
        for (std::size_t n = 1; n < c.hz.size(); ++n) {
            SCOPED_TRACE(::testing::Message() << c.hz[n - 1] << " to " << c.hz[n]);
            const std::size_t b = n * NoteSamples; // the note's first sample
            const std::uint32_t hz = std::max(c.hz[n - 1], c.hz[n]);
            const Dip dip = DipAround(s, b, hz);
            const double dipMs = 1000.0 * static_cast<double>(dip.end - dip.first) / Rate;
            if (c.hz[n] == c.hz[n - 1]) {
                // Below half for about a ramp's length, 3 ms, the boundary in
                // its middle: the first note falls to silence at its very end
                // and the next rises from its very first sample.
                EXPECT_GE(dipMs, 2.0);
                EXPECT_LE(dipMs, 4.0);
                const double middle = (dip.first + dip.end) / 2.0;
                EXPECT_NEAR(middle, static_cast<double>(b), 4.0);
                EXPECT_LT(std::fabs(s[b - 1]), 1e-4f);
                EXPECT_LT(std::fabs(s[b]), 1e-4f);
                EXPECT_GT(LevelAround(s, b + Ramp, hz), 0.75f * ToneSynthesizer::Level);
                EXPECT_GT(LevelAround(s, b - Ramp - 1, hz), 0.75f * ToneSynthesizer::Level);
            } else {
                // A new pitch is heard as new already: the level stays up.
                EXPECT_EQ(dip.end - dip.first, 0u);
            }
        }
    }
}

// The largest step |s[i+1] - s[i]| that a wave takes from each part of its
// period, the period in bins of 1/2048.
class StepsByPhase {
  public:
    void Add(double phase, float step) {
        float& largest = largest_[static_cast<std::size_t>(phase * Bins) % Bins];
        largest = std::max(largest, step);
    }
    // The largest step taken from within tolerance of phase.
    float Near(double phase, double tolerance) const {
        float largest = 0.0f;
        const auto last = static_cast<long>(std::floor((phase + tolerance) * Bins));
        for (auto b = static_cast<long>(std::floor((phase - tolerance) * Bins)); b <= last; ++b)
            largest =
                std::max(largest, largest_[static_cast<std::size_t>((b % Bins + Bins) % Bins)]);
        return largest;
    }

  private:
    static constexpr long Bins = 2048;
    std::array<float, Bins> largest_{};
};

TEST(ToneSynthesizerTest, AChangeOfNoteTakesNoStepThatNeitherNoteTakes) {
    // Where the pitch changes, the wave must not jump from the shape of one
    // note to that of the other, which clicks: within a ramp's length either
    // side of the boundary, no step between two samples may be larger than a
    // step that one of the two notes takes itself, steady, from the same
    // point of its period (within half a sample), give or take 2 % of the
    // level for the fades' own slope. A band-limited square's edge takes
    // most of its height in one sample, so only a step compared at the same
    // phase shows a jump. Each pair is joined at 16 points of the first
    // note's period.
    struct Case {
        int from, to; // note numbers
    };
    const Case cases[] = {// Low to high and back, so that partials are dropped or added.
                          {1, 60},
                          {60, 1},
                          {1, 13},
                          {13, 1},
                          {13, 37},
                          {37, 25},
                          {40, 55},
                          {55, 40},
                          {5, 45},
                          {45, 5},
                          {50, 57},
                          {57, 50},
                          // Neighbours.
                          {1, 2},
                          {2, 1},
                          {12, 13},
                          {13, 12},
                          {30, 31},
                          {48, 49},
                          {49, 48},
                          {59, 60},
                          {60, 59},
                          // Equal notes, struck anew with their dip.
                          {1, 1},
                          {13, 13},
                          {60, 60}};
    const std::vector<std::uint32_t> table = TableFrequencies();
    for (const Case& c : cases) {
        const std::uint32_t hzA = table[c.from - 1];
        const std::uint32_t hzB = table[c.to - 1];
        const double dtA = hzA / Rate;
        const double dtB = hzB / Rate;
        for (std::uint32_t firstMs = 400; firstMs < 416; ++firstMs) {
            SCOPED_TRACE(::testing::Message()
                         << "note " << c.from << " for " << firstMs << " ms, then " << c.to);
            const std::vector<float> s = Render({{hzA, firstMs}, {hzB, 400}});
            const std::size_t b = SamplesForMs(firstMs); // the second note's first sample
            ASSERT_EQ(s.size(), b + NoteSamples);
            // The phase runs on from 0 at the first sample.
            const auto phaseOf = [&](std::size_t i) {
                const double p = i < b ? i * dtA : b * dtA + (i - b) * dtB;
                return p - std::floor(p);
            };
            const auto stepAt = [&](std::size_t i) { return std::fabs(s[i + 1] - s[i]); };
            StepsByPhase stepsA, stepsB;
            for (std::size_t i = Ramp; i + 1 < b - Ramp; ++i)
                stepsA.Add(phaseOf(i), stepAt(i));
            for (std::size_t i = b + Ramp; i + 1 < s.size() - Ramp; ++i)
                stepsB.Add(phaseOf(i), stepAt(i));
            float worstExcess = -1.0f;
            std::size_t worstAt = 0;
            for (std::size_t i = b - Ramp - 1; i < b + Ramp; ++i) {
                const float own =
                    std::max(stepsA.Near(phaseOf(i), dtA / 2), stepsB.Near(phaseOf(i), dtB / 2));
                if (stepAt(i) - own > worstExcess) {
                    worstExcess = stepAt(i) - own;
                    worstAt = i;
                }
            }
            EXPECT_LE(worstExcess, 0.02f * ToneSynthesizer::Level)
                << "step from sample " << static_cast<long>(worstAt) - static_cast<long>(b)
                << " of the second note";
            EXPECT_LE(PeakOf(s, b - Ramp, b + Ramp), MostPeak);
        }
    }
}

// The zero crossings of s, placed between samples by linear interpolation.
std::vector<double> CrossingsOf(const std::vector<float>& s, std::size_t first, std::size_t last) {
    std::vector<double> crossings;
    for (std::size_t i = first; i + 1 < last; ++i)
        if ((s[i] < 0.0f) != (s[i + 1] < 0.0f) && s[i + 1] != 0.0f)
            crossings.push_back(static_cast<double>(i) + s[i] / (s[i] - s[i + 1]));
    return crossings;
}

TEST(ToneSynthesizerTest, ThePhaseRunsOnAcrossEqualAndChangedNotes) {
    // Frequencies whose 400 ms do not hold a whole number of periods, so that
    // a phase that started anew would show.
    struct Case {
        std::vector<std::uint32_t> hz;
    };
    for (const Case& c : {Case{{443, 443}}, Case{{443, 661, 443}}, Case{{6624, 6624, 1001}},
                          Case{{661, 661, 661}}}) {
        SCOPED_TRACE(c.hz.front());
        std::vector<std::pair<std::uint32_t, std::uint32_t>> tones;
        for (std::uint32_t hz : c.hz)
            tones.emplace_back(hz, 400);
        const std::vector<float> s = Render(tones);
        // The wave crosses zero where its phase, counted on from 0 at the
        // first sample, is a whole number of half periods.
        double phaseAtStart = 0.0;
        for (std::size_t n = 0; n < c.hz.size(); ++n) {
            const double dt = c.hz[n] / Rate;
            const std::size_t first = n * NoteSamples;
            for (double t : CrossingsOf(s, first + 2, first + NoteSamples - 2)) {
                const double halves = 2.0 * (phaseAtStart + (t - first) * dt);
                ASSERT_NEAR(halves, std::round(halves), 2.0 * dt * 0.25)
                    << "note " << n << " at sample " << t;
            }
            phaseAtStart += NoteSamples * dt;
        }
    }
}

TEST(ToneSynthesizerTest, EveryNoteTakesItsExactSamplesStruckAnewOrNot) {
    struct Case {
        std::vector<std::pair<std::uint32_t, std::uint32_t>> tones;
        std::vector<std::size_t> ends; // after each request
    };
    const Case cases[] = {
        {{{440, 400}, {440, 400}, {440, 400}}, {17640, 35280, 52920}},
        {{{440, 1}, {440, 1}, {440, 1}, {660, 1}}, {44, 88, 132, 176}},
        {{{440, 401}, {440, 0}, {440, 399}, {10, 5}, {440, 3}},
         {17684, 17684, 35280, 35501, 35633}},
        {{{6624, 400}, {6624, 800}, {15000, 1600}}, {17640, 52920, 123480}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ends.back());
        VectorSink sink;
        ToneSynthesizer synthesizer(sink);
        for (std::size_t i = 0; i < c.tones.size(); ++i) {
            synthesizer.Tone(c.tones[i].first, c.tones[i].second);
            EXPECT_EQ(synthesizer.RequestedSamples(), c.ends[i]) << "request " << i;
        }
        synthesizer.Finish();
        EXPECT_EQ(sink.samples_.size(), c.ends.back());
        EXPECT_LE(PeakOf(sink.samples_, 0, sink.samples_.size()), MostPeak);
    }
}

} // namespace
