// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/AppFixture.h"
#include "tests/ui/ScreenshotSetup.h"
#include "ui/Besm4Window.h"
#include "ui/MainWindow.h"
#include "ui/SynthesisWindow.h"
#include "ui/toolkit/Fonts.h"

namespace {

// The pictures of the three windows: the name the test gives each in the
// build folder's screenshots/, and the one it has in docs/, where
// scripts/update-screenshots.sh copies it for the manual and the README.
struct Picture {
    const char* buildName;
    const char* docsName;
};
const Picture Pictures[] = {{"offscreen-MuzForm1.png", "main-window.png"},
                            {"offscreen-MuzForm2BESM4.png", "besm4-window.png"},
                            {"offscreen-MuzForm3.png", "synthesis-window.png"}};
class ScreenshotTest : public testing::Test {
  protected:
    // A text cursor that blinks would be drawn or not by chance.
    void SetUp() override {
        flashTime_ = QGuiApplication::styleHints()->cursorFlashTime();
        QGuiApplication::styleHints()->setCursorFlashTime(0);
    }
    void TearDown() override {
        QApplication::closeAllWindows();
        QGuiApplication::styleHints()->setCursorFlashTime(flashTime_);
    }

    // The three windows as they first show: the main window opens the other
    // two, and the synthesis window, made last, is the active one, its step
    // grid filled by its activation.
    std::vector<QImage> DrawTheWindows() {
        TMuzForm1 main(state);
        main.show();
        main.MelodiiBESM4->click();
        main.SintezMelodii->click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MuzForm3));
        QApplication::processEvents();
        EXPECT_EQ(MuzForm3->StringGrid1->Cell(0, 0), "2");
        EXPECT_EQ(MuzForm3->StringGrid1->Cell(6, 1), "1");
        std::vector<QImage> images;
        for (QWidget* window : {static_cast<QWidget*>(&main), static_cast<QWidget*>(MuzForm2BESM4),
                                static_cast<QWidget*>(MuzForm3)}) {
            const QPixmap picture = window->grab();
            EXPECT_EQ(picture.size(), window->size()) << window->objectName().toStdString();
            images.push_back(picture.toImage().convertToFormat(QImage::Format_ARGB32));
        }
        QApplication::closeAllWindows();
        return images;
    }

    WorkFolder folder;
    MelodyState state;

  private:
    int flashTime_ = 0;
};

// Pictures of the three windows for a person to look at, written to the
// build folder's screenshots/ with the setup that drew them.
TEST_F(ScreenshotTest, TheThreeWindowsAsFirstShown) {
    StartUp(state);
    const std::vector<QImage> images = DrawTheWindows();
    ASSERT_EQ(images.size(), std::size(Pictures));
    const QDir dir(VARNEL_SCREENSHOT_DIR);
    ASSERT_TRUE(dir.mkpath("."));
    for (std::size_t i = 0; i < images.size(); ++i)
        EXPECT_TRUE(images[i].save(dir.filePath(Pictures[i].buildName))) << Pictures[i].buildName;
    QFile setup(dir.filePath(SetupFileName));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly | QIODevice::Truncate));
    setup.write(RenderingSetup().toUtf8());
}

// The pictures in docs/ show the windows as they are now. Their sizes must
// match everywhere. Their pixels are compared only where the rendering setup
// is the one recorded with them: another Qt or other font files draw text a
// pixel apart, and that is no sign of an old picture.
TEST_F(ScreenshotTest, PicturesInDocsAreCurrent) {
    StartUp(state);
    const std::vector<QImage> images = DrawTheWindows();
    ASSERT_EQ(images.size(), std::size(Pictures));
    const QDir docs(DocsDir());
    QFile recorded(docs.filePath(SetupFileName));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "docs/" << SetupFileName;
    const bool sameSetup = QString::fromUtf8(recorded.readAll()) == RenderingSetup();
    if (!sameSetup)
        RecordProperty("pixels", "not compared: the pictures were drawn with another setup");
    const char* const remedy = "; scripts/update-screenshots.sh draws the pictures again";
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(Pictures[i].docsName);
        const QImage committed =
            QImage(docs.filePath(Pictures[i].docsName)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(committed.isNull()) << "no picture in docs/" << remedy;
        ASSERT_EQ(committed.size(), images[i].size()) << "another size" << remedy;
        if (!sameSetup)
            continue;
        int differing = 0;
        for (int y = 0; y < committed.height(); ++y)
            for (int x = 0; x < committed.width(); ++x)
                differing += committed.pixel(x, y) != images[i].pixel(x, y);
        EXPECT_EQ(differing, 0) << "pixels differ" << remedy;
    }
}

} // namespace
