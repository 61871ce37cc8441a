#include <QApplication>

#include <gtest/gtest.h>

#include "Fonts.h"

// The windows need one application object for the whole test program. They
// are drawn off screen unless a test run asks for a real display.
int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    RegisterTahoma();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
