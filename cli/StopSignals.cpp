#include "cli/StopSignals.h"

#include <atomic>
#include <csignal>

#include "sound/PlaybackStop.h"

namespace {

// Written by the handler: only a lock-free atomic may be.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// The handler does no more than note the signal and ask for the stop, which
// the tone outputs and the sweep notice within a few milliseconds.
extern "C" void StopOnSignal(int signal) {
    stopSignal = signal;
    RequestPlaybackStop();
}

constexpr int ExitSignalBase = 128;

} // namespace

void StopOnInterrupt() {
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

int StopSignal() {
    return stopSignal.load();
}

int ExitCodeOfSignal(int signal) {
    return ExitSignalBase + signal;
}
