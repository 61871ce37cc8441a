// SPDX-License-Identifier: GPL-3.0-or-later
#include <vector>

#include <gtest/gtest.h>

#include "sound/TimedSilence.h"
#include "tests/sound/FakeWaitClock.h"

namespace {

// Checks on a fake clock, which reads 1000 ms at first, when the requests to TimedSilence return.
// Requests run end to end: 400, 800 and 2000 ms end at 1400, 2200 and 4200, and an empty one adds
// nothing. Later tests cover overshooting sleeps, a late caller and the pump.
TEST(TimedSilenceTest, EachRequestReturnsWhenItsTimeIsOver) {
    struct Case {
        bool rest;
        std::uint32_t frequencyHz;
        std::uint32_t durationMs;
        std::int64_t returnsAtMs;
    };
    const Case cases[] = {
        {false, 440, 400, 1400},
        {true, 0, 800, 2200},
        {false, 10, 2000, 4200}, // the separator
        {false, 440, 0, 4200},
    };
    FakeWaitClock clock;
    TimedSilence silence(clock);
    for (const Case& c : cases) {
        if (c.rest)
            silence.Rest(c.durationMs);
        else
            silence.Tone(c.frequencyHz, c.durationMs);
        EXPECT_EQ(clock.nowMs, c.returnsAtMs) << c.frequencyHz << " Hz, " << c.durationMs << " ms";
    }
}

TEST(TimedSilenceTest, SleepsThatOvershootDoNotAddUpOverAMelody) {
    FakeWaitClock clock(3);
    TimedSilence silence(clock);
    for (int i = 1; i <= 64; ++i) {
        silence.Tone(440, 400);
        // Overshoot must not accumulate: tone 64 ends between 26600 and 26603, while 3 ms more per
        // tone would give 26792.
        EXPECT_GE(clock.nowMs, 1000 + 400 * i);
        EXPECT_LE(clock.nowMs, 1000 + 400 * i + 3) << i;
    }
}

TEST(TimedSilenceTest, ARequestMadeLateStillLastsItsWholeDuration) {
    FakeWaitClock clock;
    TimedSilence silence(clock);
    silence.Tone(440, 400);
    clock.nowMs += 5000; // the caller was busy
    // Read after the delay, at 6400, so the tone must last until 6800 rather than count from 1400.
    const std::int64_t start = clock.nowMs;
    silence.Tone(440, 400);
    EXPECT_EQ(clock.nowMs - start, 400);
}

TEST(TimedSilenceTest, ThePumpRunsEveryFewMillisecondsWhileARequestWaits) {
    FakeWaitClock clock;
    TimedSilence silence(clock);
    std::vector<std::int64_t> pumps;
    silence.SetPump([&] { pumps.push_back(clock.nowMs); });
    silence.Tone(440, 400);
    silence.Tone(10, 2000);
    ASSERT_FALSE(pumps.empty());
    // The clock's first reading, so the gap before the first pump is checked too.
    std::int64_t previous = 1000;
    for (std::int64_t t : pumps) {
        EXPECT_LE(t - previous, 20);
        previous = t;
    }
    EXPECT_EQ(pumps.back(), 3400);
    EXPECT_EQ(clock.nowMs, 3400);
}

TEST(TimedSilenceTest, WithoutAPumpOneSleepCoversARequest) {
    FakeWaitClock clock;
    TimedSilence silence(clock);
    silence.Tone(440, 1600);
    // A single entry shows that the wait is not sliced without a pump.
    EXPECT_EQ(clock.sleptMs, std::vector<std::int64_t>{1600});
}

} // namespace
