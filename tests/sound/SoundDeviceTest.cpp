#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SoundDevice.h"

#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
// The audio back ends that PortAudio loads keep a few allocations for the
// life of the process, in modules unloaded before the leak check runs.
struct AudioLibraryAllocations {
    AudioLibraryAllocations() { __lsan_disable(); }
    ~AudioLibraryAllocations() { __lsan_enable(); }
};
#else
struct AudioLibraryAllocations {};
#endif

namespace {

// Time passes only when the device sleeps, each sleep overshooting by a
// fixed amount as a real one may.
class FakeClock : public WaitClock {
  public:
    explicit FakeClock(std::int64_t overshootMs = 0) : overshootMs_(overshootMs) {}
    std::int64_t NowMs() override { return nowMs; }
    void SleepMs(std::int64_t durationMs) override {
        EXPECT_GT(durationMs, 0);
        nowMs += durationMs + overshootMs_;
        ++sleeps;
    }
    std::int64_t nowMs = 1000;
    int sleeps = 0;

  private:
    std::int64_t overshootMs_;
};

TEST(SoundDeviceTest, WithoutADeviceEachRequestReturnsWhenItsTimeIsOver) {
    FakeClock clock;
    SoundDevice device(clock);
    EXPECT_FALSE(device.HasDevice());
    std::vector<std::int64_t> returns;
    device.Tone(440, 400);
    returns.push_back(clock.nowMs);
    device.Rest(800);
    returns.push_back(clock.nowMs);
    device.Tone(10, 2000);
    returns.push_back(clock.nowMs);
    device.Tone(440, 0);
    returns.push_back(clock.nowMs);
    EXPECT_EQ(returns, (std::vector<std::int64_t>{1400, 2200, 4200, 4200}));
}

TEST(SoundDeviceTest, SleepsThatOvershootDoNotAddUpOverAMelody) {
    FakeClock clock(3);
    SoundDevice device(clock);
    for (int i = 1; i <= 64; ++i) {
        device.Tone(440, 400);
        EXPECT_GE(clock.nowMs, 1000 + 400 * i);
        EXPECT_LE(clock.nowMs, 1000 + 400 * i + 3) << i;
    }
}

TEST(SoundDeviceTest, ARequestMadeLateStillLastsItsWholeDuration) {
    FakeClock clock;
    SoundDevice device(clock);
    device.Tone(440, 400);
    clock.nowMs += 5000; // the caller was busy
    const std::int64_t start = clock.nowMs;
    device.Tone(440, 400);
    EXPECT_EQ(clock.nowMs - start, 400);
}

TEST(SoundDeviceTest, ThePumpRunsEveryFewMillisecondsWhileARequestWaits) {
    FakeClock clock;
    SoundDevice device(clock);
    std::vector<std::int64_t> pumps;
    device.SetPump([&] { pumps.push_back(clock.nowMs); });
    device.Tone(440, 400);
    device.Tone(10, 2000);
    ASSERT_FALSE(pumps.empty());
    std::int64_t previous = 1000;
    for (std::int64_t t : pumps) {
        EXPECT_LE(t - previous, 20);
        previous = t;
    }
    EXPECT_EQ(pumps.back(), 3400);
    EXPECT_EQ(clock.nowMs, 3400);
}

TEST(SoundDeviceTest, WithoutAPumpOneSleepCoversARequest) {
    FakeClock clock;
    SoundDevice device(clock);
    device.Tone(440, 1600);
    EXPECT_EQ(clock.sleeps, 1);
}

int LineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Runs on any machine: with a sound card it plays a short silence, without
// one it prints its single line. Either way the audio libraries' own probing
// messages stay out of sight, and the line comes once per process.
TEST(SoundDeviceTest, TheDefaultOutputSaysAtMostOneLineAndKeepsTime) {
    [[maybe_unused]] const AudioLibraryAllocations notOurs;
    ::testing::internal::CaptureStderr();
    bool hasDevice = false;
    {
        SoundDevice device;
        hasDevice = device.HasDevice();
        device.Rest(20);
    }
    const std::string first = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    {
        SoundDevice device;
        device.Rest(20);
    }
    const std::string second = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(LineCount(first), hasDevice ? 0 : 1) << first;
    EXPECT_EQ(second, "");
    if (!hasDevice) {
        EXPECT_NE(first.find("sound device"), std::string::npos) << first;
    }
}

} // namespace
