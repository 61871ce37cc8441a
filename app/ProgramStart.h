#pragma once

#include <memory>

#include "melody_data/MuzTypeUnit.h"

class QMessageBox;

// The program's start after the application object exists: the start-up of
// the melody state, then the main window and the event loop. Returns the exit
// code: 0 after "Выход" or the main window's close, 217 after a failed
// start-up, which the user has seen in the runtime error box.
int RunVarnelKompozitor(MelodyState& state);

// The box that reports a failed start-up: titled "Error", no icon, one OK
// button, the one line of the runtime error report. The cause is not in it.
std::unique_ptr<QMessageBox> MakeStartUpErrorBox();
