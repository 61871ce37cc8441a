#include "app/ProgramStart.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>
#include <iostream>

#include "melody_data/RuntimeError.h"
#include "ui/MainWindow.h"
#include "ui/toolkit/ApplicationTitle.h"
#include "ui/toolkit/Fonts.h"

std::unique_ptr<QMessageBox> MakeStartUpErrorBox() {
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, "Error",
                                             QString::fromStdString(RuntimeErrorReport()),
                                             QMessageBox::Ok);
    box->setObjectName("StartUpErrorBox");
    return box;
}

int RunVarnelKompozitor(MelodyState& state) {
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
    TMuzForm1 mainWindow(state);
    mainWindow.show();
    return QApplication::exec();
}
