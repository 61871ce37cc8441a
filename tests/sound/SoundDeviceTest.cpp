#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/SoundDevice.h"
#include "sound/TimedSilence.h"
#include "tests/sound/FakeWaitClock.h"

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

// What a play command sees of an output: when each request returned, when
// the pump ran, and every sleep on the clock.
struct Trace {
    std::vector<std::int64_t> returnsMs;
    std::vector<std::int64_t> pumpsMs;
    std::vector<std::int64_t> sleptMs;
    bool operator==(const Trace&) const = default;
};

// Notes, a rest, the separator, an empty request and one request made late,
// on a clock whose sleeps overshoot.
template <class Output> Trace TraceOf(bool pumped) {
    FakeWaitClock clock(3);
    Output output(clock);
    Trace trace;
    if (pumped)
        output.SetPump([&] { trace.pumpsMs.push_back(clock.nowMs); });
    const auto returned = [&] { trace.returnsMs.push_back(clock.nowMs); };
    output.Tone(440, 400);
    returned();
    output.Rest(800);
    returned();
    output.Tone(10, 2000);
    returned();
    output.Tone(440, 0);
    returned();
    clock.nowMs += 5000; // the caller was busy
    output.Tone(660, 400);
    returned();
    trace.sleptMs = clock.sleptMs;
    return trace;
}

TEST(SoundDeviceTest, WithoutADeviceItWaitsExactlyAsTimedSilence) {
    FakeWaitClock clock;
    EXPECT_FALSE(SoundDevice(clock).HasDevice());
    for (const bool pumped : {false, true}) {
        SCOPED_TRACE(pumped ? "with a pump" : "without a pump");
        const Trace device = TraceOf<SoundDevice>(pumped);
        EXPECT_EQ(device, TraceOf<TimedSilence>(pumped));
        // The separator's 2000 ms end within one overshoot of the 3200 ms asked so far.
        EXPECT_GE(device.returnsMs[2], 4200);
        EXPECT_LE(device.returnsMs[2], 4203);
        EXPECT_EQ(device.pumpsMs.empty(), !pumped);
    }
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
        EXPECT_EQ(first, std::string(NoSoundDeviceMessage) + "\n");
    }
}

} // namespace
