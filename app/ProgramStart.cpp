// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/ProgramStart.h"

#include <QApplication>
#include <QMessageBox>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <iostream>
#include <string_view>

#include "melody_data/RuntimeError.h"
#include "texts/Language.h"
#include "ui/MainWindow.h"
#include "ui/toolkit/Accessibility.h"
#include "ui/toolkit/ApplicationTitle.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/FormActivation.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/OwnedWindow.h"

// Takes the program from its arguments to a running main window and shows the user why a start
// failed. EnterDataFolder has to come before RunVarnelKompozitor, because the start-up looks for
// the melody files in the current directory. Both report on stderr and in a dialog, then hand the
// failure back for the exit code.
std::unique_ptr<QMessageBox> MakeStartUpErrorBox() {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, "Error",
                                             QString::fromStdString(RuntimeErrorReport()),
                                             QMessageBox::Ok);
    box->setObjectName("StartUpErrorBox");
    return box;
}

bool AsksForDataFolder(int argc, char** argv) {
    // Counting starts at 1 to pass over the program's name; an argument must match the option in
    // full.
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]) == DataFolderOption)
            return true;
    return false;
}

bool EnterDataFolder(const std::filesystem::path& folder, const std::filesystem::path& samples) {
    // Stays empty on success; a failed preparation and a failed chdir both leave their text here.
    std::string problem;
    try {
        PrepareDataFolder(folder, samples);
        if (::chdir(folder.c_str()) != 0)
            problem = folder.string() + ": " + std::strerror(errno);
    } catch (const DataFolderError& error) {
        problem = error.what();
    }
    if (problem.empty())
        return true;
    // Started from a menu, nobody reads stderr: the box says it too.
    std::cerr << ApplicationTitle().toStdString() << ": " << problem << std::endl;
    ShowErrorDialog(
        QString::fromStdString(TrFormat("Рабочая папка программы не подготовлена: %1", {problem})));
    return false;
}

int RunVarnelKompozitor(MelodyState& state) {
    // Before any window or box: a screen reader asks about the application
    // as soon as it is up.
    InstallAccessibleRoles();
    try {
        StartUp(state);
    } catch (const std::exception& error) {
        // The box shows only where the start failed; the reason goes to the
        // terminal for whoever started the program from one.
        std::cerr << ApplicationTitle().toStdString() << ": " << InputFileName << ": "
                  << error.what() << std::endl;
        MakeStartUpErrorBox()->exec();
        return StartUpRuntimeError;
    }

    RegisterTahoma();
    // Which window of the program was active last is followed from the
    // first one on: a window that hands back an activation it did not ask
    // for needs it, whichever window it was opened from.
    FormActivation::Instance();
    TMuzForm1 mainWindow(state);
    ShowToTheWindowManager(mainWindow, SizeAtMapping::Designed);
    return QApplication::exec();
}
