// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window test programs share one main (WindowTestMain.cpp): one
// application object for the whole program, drawn off screen unless a run
// asks for a real display, Tahoma registered, and a private runtime folder.

// Qt finds the runtime folder without a complaint: it is ours and private.
void ExpectQtHasAPrivateRuntimeFolder();
