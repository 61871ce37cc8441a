// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>

#include "app/DataFolder.h"
#include "melody_data/MuzTypeUnit.h"

class QMessageBox;

// The program's start after the application object exists: the start-up of
// the melody state, then the main window and the event loop. Returns the exit
// code: 0 after "Выход" or the main window's close, 217 after a failed
// start-up, which the user has seen in the runtime error box.
int RunVarnelKompozitor(MelodyState& state);

// Whether the program was asked to work in its own folder (DataFolderOption)
// among the arguments that QApplication has left; any other is ignored.
bool AsksForDataFolder(int argc, char** argv);

// Makes the program's own folder ready (PrepareDataFolder) and makes it the
// current directory. On failure it says why on stderr and in the error
// dialog, and returns false: the program then ends with DataFolderFailed.
bool EnterDataFolder(const std::filesystem::path& folder, const std::filesystem::path& samples);
constexpr int DataFolderFailed = 1;

// The box that reports a failed start-up: titled "Error", no icon, one OK
// button, the one line of the runtime error report. The cause is not in it.
std::unique_ptr<QMessageBox> MakeStartUpErrorBox();
