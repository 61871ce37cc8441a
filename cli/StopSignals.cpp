// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/StopSignals.h"

#include <csignal>
#include <optional>

namespace {

// The handler does no more than note the signal and ask for the stop, which
// the tone outputs and the exports notice within a few milliseconds.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void StopOnSignal(int signal) {
    stopSignal = signal;
    RequestPlaybackStop();
}

std::optional<PlaybackStop>& Stop() {
    static std::optional<PlaybackStop> stop;
    return stop;
}

// As a shell reports a command that a signal ended.
constexpr int ExitSignalBase = 128;

} // namespace

void StopOnInterrupt() {
    // Made before the handlers, so that it sees every stop they ask for.
    Stop().emplace();
    struct sigaction action {};
    action.sa_handler = StopOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGINT, SIGTERM}) {
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
}

const PlaybackStop& CommandStop() {
    if (!Stop())
        Stop().emplace();
    return *Stop();
}

int StopSignal() {
    return stopSignal;
}

int ExitCodeOfStop() {
    return ExitSignalBase + stopSignal;
}
