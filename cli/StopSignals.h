// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "sound/PlaybackStop.h"

// Ctrl+C (SIGINT) and SIGTERM stop "play" and "show": what they are playing,
// drawing or waiting for ends within a few milliseconds, every export is
// left as it was before, and the command exits as a shell reports a command
// that the signal ended (130, 143). A signal that comes once the exports are
// being put in place is too late to stop anything.

// Installs the handlers. A signal ignored when varnel started stays ignored,
// as a shell leaves SIGINT ignored for a command it runs in the background:
// that command is not meant to stop on the terminal's Ctrl+C.
void StopOnInterrupt();

// The stops the handlers ask for, from the moment they were installed.
const PlaybackStop& CommandStop();

// The signal that asked to stop, or 0.
int StopSignal();

// The exit code of a command that the signal stopped.
int ExitCodeOfStop();
