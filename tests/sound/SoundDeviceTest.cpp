// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "sound/SoundDevice.h"
#include "sound/TimedSilence.h"
#include "tests/sound/FakeWaitClock.h"
#include "tests/sound/StopClock.h"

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

// A sound card that goes away once it has taken `frames` frames.
class VanishingStream : public FakeStream {
  public:
    VanishingStream(FakeWaitClock& clock, std::vector<float>& written, std::size_t frames)
        : FakeStream(clock, 4410, written), frames_(frames) {}
    bool Write(const float* data, std::size_t count) override {
        return samples.size() + count <= frames_ && FakeStream::Write(data, count);
    }

  private:
    std::size_t frames_;
};

// The device says when what it plays is not heard: without a device from
// the start, and from the moment its device went away; a device that plays
// says it plays aloud.
TEST(SoundDeviceTest, SaysWhenItPlaysInSilence) {
    FakeWaitClock clock;
    EXPECT_TRUE(SoundDevice(clock).PlaysInSilence());
    EXPECT_TRUE(SoundDevice(nullptr, clock).PlaysInSilence());
    EXPECT_TRUE(TimedSilence(clock).PlaysInSilence());

    std::vector<float> written;
    SoundDevice playing(std::make_unique<FakeStream>(clock, 4410, written), clock);
    EXPECT_FALSE(playing.PlaysInSilence());
    playing.Tone(440, 400);
    EXPECT_FALSE(playing.PlaysInSilence());
    EXPECT_FALSE(written.empty());

    // In a process of its own: the line that a vanished device prints comes
    // once per process, which another test counts.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (std::freopen("/dev/null", "w", stderr) == nullptr)
            std::_Exit(4);
        std::vector<float> cut;
        SoundDevice vanishing(std::make_unique<VanishingStream>(clock, cut, 44100 / 10), clock);
        const bool before = vanishing.PlaysInSilence();
        vanishing.Tone(440, 50);
        const bool heard = vanishing.PlaysInSilence();
        vanishing.Tone(440, 400);
        std::_Exit(before ? 1 : heard ? 2 : vanishing.PlaysInSilence() ? 0 : 3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: silent at first, 2: silent while it played, 3: not "
                                         "silent once its device went away";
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
