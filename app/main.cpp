// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>

#include <cstdlib>

#include "app/DisplayPlatform.h"
#include "app/ProgramStart.h"

int main(int argc, char** argv) {
    // Before the application object, which picks the platform.
    ChooseDisplayPlatform();
    // The application object comes first, as the windows and the start-up
    // error box need it; the melody state lives for the whole run.
    QApplication application(argc, argv);
    // Started from its desktop entry, the program works in a folder of its
    // own; from a terminal, in the current directory.
    if (AsksForDataFolder(argc, argv) &&
        !EnterDataFolder(UserDataFolder([](const char* name) { return std::getenv(name); }),
                         SampleFolder()))
        return DataFolderFailed;
    MelodyState state;
    return RunVarnelKompozitor(state);
}
