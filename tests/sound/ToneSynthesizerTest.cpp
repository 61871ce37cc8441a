#include <numeric>
#include <vector>

#include <gtest/gtest.h>

#include "SampleCounting.h"
#include "ToneSynthesizer.h"

namespace {

constexpr std::size_t Ramp = ToneSynthesizer::RampSamples;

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
        EXPECT_NEAR(PeakOf(s, Ramp, s.size() - Ramp), ToneSynthesizer::Level, 0.01);
        EXPECT_LE(PeakOf(s, 0, s.size()), ToneSynthesizer::Level * 1.001f);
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
    const std::vector<float> s = Render({{440, 1}, {440, 1}, {10, 1}, {880, 2}});
    EXPECT_EQ(s.size(), 221u);
    EXPECT_LE(PeakOf(s, 0, s.size()), ToneSynthesizer::Level);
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

} // namespace
