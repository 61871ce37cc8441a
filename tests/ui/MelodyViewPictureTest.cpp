// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

#include "tests/ui/AppFixture.h"
#include "tests/ui/LaggingOutput.h"
#include "tests/ui/ScreenshotSetup.h"
#include "ui/Besm4Window.h"
#include "ui/MainWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/RollWidget.h"
#include "ui/SynthesisWindow.h"

namespace {

// The pictures of the melody view while a melody plays, for the manual: the
// name in the build folder's screenshots/ and the one in docs/, where
// scripts/update-screenshots.sh copies them.
struct Picture {
    const char* buildName;
    const char* docsName;
};
const Picture Pictures[] = {{"offscreen-MelodyView-source.png", "melody-view-source.png"},
                            {"offscreen-MelodyView-besm4.png", "melody-view-besm4.png"}};

QString SampleFile(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__))
        .absoluteDir()
        .filePath(QStringLiteral("../../data/") + QString::fromLatin1(name));
}

class MelodyViewPictureTest : public testing::Test {
  protected:
    void SetUp() override {
        // Our sample melodies look like music, where the fixture's climb.
        QFile::remove(QString::fromLatin1(InputFileName));
        ASSERT_TRUE(QFile::copy(SampleFile(InputFileName), QString::fromLatin1(InputFileName)));
        StartUp(state);
        MelodyViewState::Instance().Reset();
    }
    void TearDown() override {
        SetToneOutputFactory({});
        QApplication::closeAllWindows();
        MelodyViewState::Instance().Reset();
    }

    // Plays with the view open and grabs it when request `at` is heard.
    QImage DrawWhilePlaying(QWidget* window, QAbstractButton* play, std::size_t at) {
        QImage image;
        SetToneOutputFactory([&image, at]() -> std::unique_ptr<ToneOutput> {
            return std::make_unique<LaggingOutput>(
                0, [&image, at](std::optional<std::size_t> heard) {
                    if (heard == at) {
                        MelodyView* view = MelodyView::Current();
                        EXPECT_TRUE(view->Roll()->HeardNote().has_value());
                        image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
                    }
                });
        });
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        QTest::keyClick(window, Qt::Key_L, Qt::ControlModifier);
        QApplication::processEvents();
        EXPECT_NE(MelodyView::Current(), nullptr);
        // At its preferred size: on the offscreen screen of 800x600 it stands
        // in the narrow strip right of the synthesis window, and the pictures
        // show the view, not where it stands.
        if (MelodyView* view = MelodyView::Current())
            view->resize(MelodyView::PreferredFrame -
                         (view->frameGeometry().size() - view->size()));
        QApplication::processEvents();
        QTest::mouseClick(play, Qt::LeftButton);
        QApplication::processEvents();
        return image;
    }

    // Source melody 3 at its 21st note, then BESM-4 melody 2 at its 10th
    // (request 37: melody 1's 27 notes and its pause come first).
    std::vector<QImage> DrawTheView() {
        TMuzForm1 main(state);
        main.show();
        main.SintezMelodii->click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MuzForm3));
        QApplication::processEvents();
        MuzForm3->NomerMelInputE->setText("3");
        std::vector<QImage> images;
        images.push_back(DrawWhilePlaying(MuzForm3, MuzForm3->InputMelodPlay, 20));
        main.MelodiiBESM4->click();
        images.push_back(DrawWhilePlaying(MuzForm2BESM4, MuzForm2BESM4->MelodiiBESM4Play, 37));
        QApplication::closeAllWindows();
        return images;
    }

    WorkFolder folder;
    MelodyState state;
};

// Pictures of the view for a person to look at, written to the build
// folder's screenshots/ beside those of the windows.
TEST_F(MelodyViewPictureTest, WhileAMelodyPlays) {
    const std::vector<QImage> images = DrawTheView();
    ASSERT_EQ(images.size(), std::size(Pictures));
    const QDir dir(VARNEL_SCREENSHOT_DIR);
    ASSERT_TRUE(dir.mkpath("."));
    for (std::size_t i = 0; i < images.size(); ++i) {
        ASSERT_FALSE(images[i].isNull()) << Pictures[i].buildName;
        EXPECT_TRUE(images[i].save(dir.filePath(Pictures[i].buildName))) << Pictures[i].buildName;
    }
}

// As for the windows' pictures: sizes always, pixels only where the setup
// is the one recorded in docs/.
TEST_F(MelodyViewPictureTest, PicturesInDocsAreCurrent) {
    const std::vector<QImage> images = DrawTheView();
    ASSERT_EQ(images.size(), std::size(Pictures));
    const QDir docs(DocsDir());
    QFile recorded(docs.filePath(SetupFileName));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "docs/" << SetupFileName;
    const bool sameSetup = QString::fromUtf8(recorded.readAll()) == RenderingSetup();
    const char* const remedy = "; scripts/update-screenshots.sh draws the pictures again";
    for (std::size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(Pictures[i].docsName);
        ASSERT_FALSE(images[i].isNull());
        const QImage committed =
            QImage(docs.filePath(Pictures[i].docsName)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(committed.isNull()) << "no picture in docs/" << remedy;
        ASSERT_EQ(committed.size(), images[i].size()) << "another size" << remedy;
        if (sameSetup) {
            EXPECT_TRUE(committed == images[i]) << "pixels differ" << remedy;
        }
    }
}

} // namespace
