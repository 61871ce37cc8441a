// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <memory>

#include "sound/ToneOutput.h"

// Where the play commands send their tones. One output serves one command.
using ToneOutputFactory = std::function<std::unique_ptr<ToneOutput>()>;

// Replaces the default output (tests install a recorder); an empty factory
// brings the default back.
void SetToneOutputFactory(ToneOutputFactory factory);

// The output for one play command. By default the sound device, which keeps
// the windows repainting and answering the window manager between chunks of a
// tone while user input waits in the queue, as a blocked message loop would
// hold it.
std::unique_ptr<ToneOutput> OpenToneOutput();

// What an output calls while a tone blocks: the hook (the melody view reads
// the heard note there), then the repaint of the windows with user input left
// waiting. The sound device of OpenToneOutput calls it; a test's output that
// keeps time may call it too.
void PumpPlayback();
// One hook for the whole program; an empty one removes it.
void SetPlaybackPumpHook(std::function<void()> hook);

// A play or compose command holds the program for its whole length: no other
// handler runs meanwhile. Input that arrived in the meantime is delivered
// after it returns (HeldInput.h); Escape stops the melody instead.
void HoldProgramWhile(const std::function<void()>& body);
bool ProgramHeld();

// Runs work now, or from the event loop once the program is no longer held.
void WhenProgramFree(std::function<void()> work);
