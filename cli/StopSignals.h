#pragma once

// Ctrl+C (SIGINT) and SIGTERM ask a long command to stop rather than end
// varnel at once: play ends its sound, sweep writes what it has done.

// From now on each of them is noted (the last one counts) and the playback asked to stop. A
// signal ignored when varnel started stays ignored, as a shell leaves SIGINT
// ignored for a command it runs in the background: that command is not meant
// to stop on the terminal's Ctrl+C.
void StopOnInterrupt();

// The signal that asked to stop last, or 0; safe on any thread.
int StopSignal();

// The exit code of a command that a signal stopped, as a shell reports a
// command that the signal ended: 130 for SIGINT, 143 for SIGTERM.
int ExitCodeOfSignal(int signal);
