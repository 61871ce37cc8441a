// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// While a play or compose command holds the program, the events of the
// user's input to our windows (keys, clicks, the mouse's moves and wheel)
// are caught on their way in and delivered when the command has returned, in
// the order they came, as if the program had only then looked at them.
// Escape is the exception: pressed in any window of ours, it stops the
// melody that plays (PlaybackStop.h) and is not delivered afterwards.
// Installed once on the application, by the first command that holds it.
void CatchInputWhileProgramHeld();
