#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <gtest/gtest.h>

#include "AppFixture.h"
#include "MuzUnit1.h"
#include "MuzUnit2BESM4.h"
#include "MuzUnit3.h"

namespace {

// Pictures of the three windows as they first show, drawn off screen, for a
// person to look at: written to the build folder's screenshots/.
TEST(ScreenshotTest, TheThreeWindowsAsFirstShown) {
    WorkFolder folder;
    MelodyState state;
    StartUp(state);
    TMuzForm1 main(state);
    main.show();
    main.MelodiiBESM4->click();
    main.SintezMelodii->click();
    QApplication::processEvents();
    const QDir dir(VARNEL_SCREENSHOT_DIR);
    ASSERT_TRUE(dir.mkpath("."));
    const std::pair<QWidget*, const char*> shots[] = {
        {&main, "offscreen-MuzForm1.png"},
        {MuzForm2BESM4, "offscreen-MuzForm2BESM4.png"},
        {MuzForm3, "offscreen-MuzForm3.png"}};
    for (const auto& [window, file] : shots) {
        const QPixmap picture = window->grab();
        EXPECT_EQ(picture.size(), window->size()) << file;
        EXPECT_TRUE(picture.save(dir.filePath(file))) << file;
    }
    QApplication::closeAllWindows();
}

} // namespace
