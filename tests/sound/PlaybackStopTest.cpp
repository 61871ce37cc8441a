// SPDX-License-Identifier: GPL-3.0-or-later
#include <cmath>
#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "sound/PlaybackStop.h"
#include "sound/Players.h"
#include "sound/SoundDevice.h"
#include "sound/TimedSilence.h"
#include "sound/ToneRecorder.h"
#include "tests/sound/StartedState.h"
#include "tests/sound/StopClock.h"

namespace {

// Passes every request on and keeps it, so that a test sees which requests
// the players still made after a stop.
class KeepingOutput : public ToneOutput {
  public:
    explicit KeepingOutput(ToneOutput& inner) : inner_(inner) {}
    void Tone(std::uint32_t frequencyHz, std::uint32_t durationMs) override {
        recorder.Tone(frequencyHz, durationMs);
        inner_.Tone(frequencyHz, durationMs);
    }
    void Rest(std::uint32_t durationMs) override {
        recorder.Rest(durationMs);
        inner_.Rest(durationMs);
    }
    bool Stopped() const override { return inner_.Stopped(); }
    ToneRecorder recorder;

  private:
    ToneOutput& inner_;
};

constexpr std::int64_t StartMs = 1000; // FakeWaitClock's time at the start

// The stop budget on the fake clock: a sleep of the silent clock's check.
constexpr std::int64_t SilentBudgetMs = TimedSilence::StopCheckMs;

TEST(PlaybackStopTest, SilentClockEndsTheToneUnderWayAndLaterOnesReturnAtOnce) {
    struct Case {
        bool pumped;
        std::int64_t stopAfterMs;
    };
    for (const Case c : {Case{false, 900}, Case{true, 900}, Case{false, 1}, Case{true, 1599}}) {
        SCOPED_TRACE(testing::Message()
                     << "pumped " << c.pumped << ", stop after " << c.stopAfterMs);
        StopClock clock(StartMs + c.stopAfterMs);
        TimedSilence silence(clock);
        silence.WatchForStop();
        if (c.pumped)
            silence.SetPump([] {});
        std::vector<std::int64_t> returnsMs;
        for (int i = 0; i < 4; ++i) {
            silence.Tone(440, 400);
            returnsMs.push_back(clock.nowMs);
        }
        ASSERT_GE(clock.stoppedAtMs, 0);
        EXPECT_TRUE(silence.Stopped());
        // The tone under way returns within the budget, long before its end.
        const std::size_t stopped = static_cast<std::size_t>(c.stopAfterMs / 400);
        EXPECT_LE(returnsMs[stopped] - clock.stoppedAtMs, SilentBudgetMs);
        for (std::size_t i = stopped; i < returnsMs.size(); ++i)
            EXPECT_EQ(returnsMs[i], returnsMs[stopped]) << "tone " << i;
        EXPECT_FALSE(silence.HeardRequest().has_value());
    }
}

TEST(PlaybackStopTest, AStopAskedForBeforeTheCommandBeganIsNotKept) {
    FakeWaitClock clock;
    RequestPlaybackStop();
    TimedSilence silence(clock);
    silence.WatchForStop();
    silence.Tone(440, 400);
    silence.Rest(400);
    EXPECT_FALSE(silence.Stopped());
    EXPECT_EQ(clock.nowMs, StartMs + 800);
}

class PlayersStop : public ::testing::Test {
  protected:
    void SetUp() override {
        StartUpIn(state);
        for (int p = 1; p <= MelodyLength; ++p)
            melody[p] = 13;
    }
    MelodyState state;
    TMelod melody{};
};

TEST_F(PlayersStop, PlayMelodMakesNoRequestAfterTheStoppedOne) {
    StopClock clock(StartMs + 5 * 400 + 150); // in the sixth note
    TimedSilence silence(clock);
    silence.WatchForStop();
    KeepingOutput output(silence);
    ToneReset(state);
    PlayMelod(state, melody, output);
    EXPECT_EQ(output.recorder.requests.size(), 6u);
    EXPECT_LE(clock.nowMs - clock.stoppedAtMs, SilentBudgetMs);
}

TEST_F(PlayersStop, TheBESM4SequenceStopsAltogether) {
    // A stop in the first melody, in the separator after it, in the last melody.
    for (const std::int64_t stopAfterMs :
         {std::int64_t{3000}, std::int64_t{13500}, std::int64_t{90000}}) {
        SCOPED_TRACE(stopAfterMs);
        ToneRecorder full;
        PlayBESM4Sequence(state, full);

        StopClock clock(StartMs + stopAfterMs);
        TimedSilence silence(clock);
        silence.WatchForStop();
        KeepingOutput output(silence);
        state.NomerBESM4 = 0;
        PlayBESM4Sequence(state, output);
        EXPECT_LT(state.NomerBESM4, 4 + (stopAfterMs > 80000 ? 1 : 0));
        EXPECT_LE(clock.nowMs - clock.stoppedAtMs, SilentBudgetMs);
        // What was requested is the beginning of the whole sequence, up to the
        // request the stop came in, and no further.
        const auto& made = output.recorder.requests;
        ASSERT_LT(made.size(), full.requests.size());
        EXPECT_TRUE(std::equal(made.begin(), made.end(), full.requests.begin()));
        std::int64_t endMs = StartMs;
        for (const auto& r : made)
            endMs += r.durationMs;
        EXPECT_GE(endMs, clock.stoppedAtMs);
        EXPECT_LE(endMs - static_cast<std::int64_t>(made.back().durationMs), clock.stoppedAtMs);
    }
}

TEST(PlaybackPositionTest, SilentClockHeardRequestFollowsTheClock) {
    FakeWaitClock clock;
    TimedSilence silence(clock);
    std::vector<std::pair<std::int64_t, std::optional<std::size_t>>> heard;
    silence.SetPump([&] { heard.emplace_back(clock.nowMs, silence.HeardRequest()); });
    EXPECT_FALSE(silence.HeardRequest().has_value());
    silence.Tone(440, 400);
    silence.Rest(200);
    silence.Tone(440, 0); // never heard
    silence.Tone(10, 300);
    // Request 0 from 1000 to 1400, 1 to 1600, 3 to 1900 (2 has no time). The
    // pump after a request's last sleep runs at its very end, before the next
    // request has begun: nothing is heard at that instant.
    for (const auto& [atMs, request] : heard) {
        const std::optional<std::size_t> expected = atMs == 1400 || atMs == 1600 || atMs >= 1900
                                                        ? std::nullopt
                                                    : atMs < 1400 ? std::optional<std::size_t>(0)
                                                    : atMs < 1600 ? 1
                                                                  : 3;
        EXPECT_EQ(request, expected) << "at " << atMs;
    }
    // One pump per sleep of at most 15 ms.
    EXPECT_EQ(heard.size(), (400u + 14) / 15 + (200u + 14) / 15 + (300u + 14) / 15);
    EXPECT_FALSE(silence.HeardRequest().has_value());
}

// A device whose buffer holds LatencyFrames: a sample is heard that long
// after it was written.
constexpr long LatencyFrames = ToneSynthesizer::SampleRateHz / 25; // 40 ms

TEST(PlaybackPositionTest, FakeDeviceHeardRequestLagsByTheOutputLatency) {
    FakeWaitClock clock;
    std::vector<float> written;
    // Declared before the device: the device drains its stream when it goes,
    // and the pump that records into this runs meanwhile.
    std::vector<std::pair<std::int64_t, std::optional<std::size_t>>> heard;
    auto stream = std::make_unique<FakeStream>(clock, LatencyFrames, written);
    SoundDevice device(std::move(stream), clock);
    ASSERT_TRUE(device.HasDevice());
    device.SetPump([&] { heard.emplace_back(clock.nowMs, device.Position()->HeardRequest()); });
    for (int i = 0; i < 3; ++i)
        device.Tone(440 + 110 * i, 400);
    ASSERT_GT(heard.size(), 50u);
    // Request i is heard from 400 i ms on, counted from the first sample
    // heard; the writes run ahead of the card by its buffer, and a change may
    // show up to one write (10 ms) and one sleep late.
    for (const auto& [atMs, request] : heard) {
        const std::int64_t playedMs = atMs - StartMs;
        if (playedMs % 400 <= 15 || playedMs % 400 >= 385)
            continue;
        const std::int64_t expected = std::min<std::int64_t>(playedMs / 400, 2);
        ASSERT_TRUE(request.has_value()) << "at " << atMs;
        EXPECT_EQ(static_cast<std::int64_t>(*request), expected) << "at " << atMs;
    }
}

TEST(PlaybackStopTest, FakeDeviceFadesTheToneOutWithinTheBudget) {
    const std::int64_t stopAfterMs = 1000;
    StopClock clock(StartMs + stopAfterMs);
    std::vector<float> written;
    auto owned = std::make_unique<FakeStream>(clock, LatencyFrames, written);
    std::vector<std::int64_t> returnsMs;
    {
        SoundDevice device(std::move(owned), clock);
        for (int i = 0; i < 4; ++i) {
            device.Tone(440, 400);
            returnsMs.push_back(clock.nowMs);
        }
        EXPECT_TRUE(device.Stopped());
    }
    ASSERT_GE(clock.stoppedAtMs, 0);
    // The third tone returns within a few ms of the stop; the fourth at once.
    EXPECT_LE(returnsMs[2] - clock.stoppedAtMs, 10);
    EXPECT_EQ(returnsMs[3], returnsMs[2]);

    // The sound ends within the budget of the stop as heard: what the card
    // held then, plus a ramp or two.
    const auto& s = written;
    std::size_t lastSound = 0;
    for (std::size_t i = 0; i < s.size(); ++i)
        if (s[i] != 0.0f)
            lastSound = i;
    const double heardEndMs =
        1000.0 * static_cast<double>(lastSound) / ToneSynthesizer::SampleRateHz;
    const double stopHeardMs = static_cast<double>(clock.stoppedAtMs - StartMs);
    EXPECT_LT(heardEndMs,
              stopHeardMs + 1000.0 * LatencyFrames / ToneSynthesizer::SampleRateHz + 10);
    EXPECT_LT(heardEndMs, 1200);
    // No click: the level falls over a ramp, no step between two samples is
    // larger than the wave's own (measured in the first tone, whose edges,
    // band-limited, rise by most of the wave's height in a sample) and the
    // gain's own fall, at most pi/2 over a ramp's length of the wave's peak,
    // and the silence after it is whole.
    const auto largestStepIn = [&](std::size_t first, std::size_t last) {
        float largest = 0.0f;
        for (std::size_t i = first; i < last; ++i)
            largest = std::max(largest, std::fabs(s[i + 1] - s[i]));
        return largest;
    };
    const std::size_t firstTone = static_cast<std::size_t>(ToneSynthesizer::SampleRateHz) * 2 / 5;
    const float wavesOwn = largestStepIn(firstTone / 4, firstTone * 3 / 4);
    const float gainsOwn = 1.5708f / ToneSynthesizer::RampSamples * 1.28f * ToneSynthesizer::Level;
    EXPECT_LT(std::fabs(s[lastSound]), 0.01f);
    EXPECT_LE(largestStepIn(lastSound - 2 * ToneSynthesizer::RampSamples, lastSound + 2),
              wavesOwn + gainsOwn);
    for (std::size_t i = lastSound + 1; i < s.size(); ++i)
        ASSERT_EQ(s[i], 0.0f) << i;
}

} // namespace
