// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <functional>

#include "melody_data/HeldFileWait.h"

// Puts the wait for a held file on a clock of the test's own for the test's
// lifetime: no real time passes, each pause moves the clock on by the pause,
// and onPause (if set) runs after every pause, at the new time.
class FakeLockClock {
  public:
    using Clock = std::chrono::steady_clock;

    FakeLockClock() {
        TextFileSeams& seams = TextFileTestSeams();
        seams.now = [this] { return start_ + elapsed_; };
        seams.sleep = [this](std::chrono::milliseconds pause) {
            elapsed_ += pause;
            ++pauses_;
            if (onPause)
                onPause(elapsed_);
        };
    }
    ~FakeLockClock() {
        TextFileSeams& seams = TextFileTestSeams();
        seams.now = nullptr;
        seams.sleep = nullptr;
    }
    FakeLockClock(const FakeLockClock&) = delete;
    FakeLockClock& operator=(const FakeLockClock&) = delete;

    std::chrono::milliseconds Elapsed() const { return elapsed_; }
    int Pauses() const { return pauses_; }

    std::function<void(std::chrono::milliseconds elapsed)> onPause;

  private:
    Clock::time_point start_ = Clock::now();
    std::chrono::milliseconds elapsed_{0};
    int pauses_ = 0;
};

// Sets the step between a file's open and its lock for the guard's lifetime.
class BeforeLockStep {
  public:
    explicit BeforeLockStep(std::function<void()> step) {
        TextFileTestSeams().beforeLock = std::move(step);
    }
    ~BeforeLockStep() { TextFileTestSeams().beforeLock = nullptr; }
    BeforeLockStep(const BeforeLockStep&) = delete;
    BeforeLockStep& operator=(const BeforeLockStep&) = delete;
};
