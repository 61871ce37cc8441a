// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolkit/Playback.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <vector>

#include "sound/SoundDevice.h"
#include "ui/toolkit/HeldInput.h"

namespace {

std::function<void()>& PumpHook() {
    static std::function<void()> hook;
    return hook;
}

ToneOutputFactory& Factory() {
    static ToneOutputFactory factory;
    return factory;
}

bool held = false;
std::vector<std::function<void()>>& Waiting() {
    static std::vector<std::function<void()>> waiting;
    return waiting;
}

// Hands the work held back to the event loop, in the order it came, and
// wakes the loop: the X11 connection keeps the user input it held back in a
// queue of its own and looks at it again only when the loop is woken, so
// without this a click made during a melody would wait for the next event.
void ReleaseWaiting() {
    std::vector<std::function<void()>> waiting;
    waiting.swap(Waiting());
    for (auto& work : waiting)
        QTimer::singleShot(0, QCoreApplication::instance(), std::move(work));
    if (QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher())
        dispatcher->wakeUp();
}

} // namespace

void SetToneOutputFactory(ToneOutputFactory factory) {
    Factory() = std::move(factory);
}

std::unique_ptr<ToneOutput> OpenToneOutput() {
    if (Factory())
        return Factory()();
    auto device = std::make_unique<SoundDevice>();
    device->SetPump(PumpPlayback);
    return device;
}

void PumpPlayback() {
    if (PumpHook())
        PumpHook()();
    // The user's input is caught on its way in and kept for later
    // (HeldInput.h), so that Escape can stop the melody meanwhile.
    QCoreApplication::processEvents();
}

void SetPlaybackPumpHook(std::function<void()> hook) {
    PumpHook() = std::move(hook);
}

void HoldProgramWhile(const std::function<void()>& body) {
    if (held) {
        body();
        return;
    }
    struct Hold {
        Hold() {
            CatchInputWhileProgramHeld();
            held = true;
        }
        ~Hold() {
            held = false;
            ReleaseWaiting();
        }
    } hold;
    body();
}

bool ProgramHeld() {
    return held;
}

void WhenProgramFree(std::function<void()> work) {
    if (!held) {
        work();
        return;
    }
    Waiting().push_back(std::move(work));
}
