#include <QApplication>

#include "app/ProgramStart.h"

int main(int argc, char** argv) {
    // The application object comes first, as the windows and the start-up
    // error box need it; the melody state lives for the whole run.
    QApplication application(argc, argv);
    MelodyState state;
    return RunVarnelKompozitor(state);
}
