// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

// While a melody plays the program answers nothing, so a close asked for
// meanwhile (the title bar's button, Alt+F4) takes effect when the melody
// has ended. Installed once on each window of ours.
void CloseOnlyWhenProgramFree(QWidget& window);

// The main window's close ends the program, so it does not wait for the
// melody: it stops it (PlaybackStop.h), and the window closes as soon as the
// play command has returned, a few milliseconds later.
void CloseStoppingPlayback(QWidget& window);
