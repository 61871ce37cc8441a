// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QListView>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include "melody_data/MelodyFiles.h"
#include "tests/ui/AppFixture.h"
#include "tests/ui/ScreenshotSetup.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryWindow.h"
#include "ui/MainWindow.h"
#include "ui/MelodyViewState.h"
#include "ui/SynthesisWindow.h"
#include "workbench/ComposerSweep.h"

namespace {

// The picture of the gallery for the manual: the name in the build folder's
// screenshots/ and the one in docs/, where scripts/update-screenshots.sh
// copies it.
constexpr const char* BuildName = "offscreen-Gallery.png";
constexpr const char* DocsName = "gallery-window.png";

QString SampleFile(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__))
        .absoluteDir()
        .filePath(QStringLiteral("../../data/") + QString::fromLatin1(name));
}

class GalleryPictureTest : public testing::Test {
  protected:
    void SetUp() override {
        // The sample melodies and orders; the list holds the eight most
        // novel melodies of a small sweep over them, as varnel sweep
        // --append 8 would append them.
        for (const char* name : {InputFileName, PosledFileName}) {
            QFile::remove(QString::fromLatin1(name));
            ASSERT_TRUE(QFile::copy(SampleFile(name), QString::fromLatin1(name)));
        }
        StartUp(state);
        SweepTexts texts;
        texts.order = "1,2";
        texts.minStat = "1..4";
        texts.ranks = {"1..2", "1..2", "1", "1", "1", "1", "1"};
        const SweepPlan plan = PlanSweep(state, texts, [](const std::string&) {});
        const SweepResult result = ComposeSweep(state, plan);
        std::vector<TMelod> melodies;
        for (std::size_t k = 0; k < 8 && k < result.melodies.size(); ++k)
            melodies.push_back(result.melodies[k].melody);
        AppendMelodies(state, melodies);
        MelodyViewState::Instance().Reset();
    }
    void TearDown() override {
        QApplication::closeAllWindows();
        MelodyViewState::Instance().Reset();
    }

    // The gallery opened from the synthesis window, the third melody chosen.
    QImage DrawTheGallery() {
        TMuzForm1 main(state);
        main.show();
        main.SintezMelodii->click();
        EXPECT_TRUE(QTest::qWaitForWindowActive(MuzForm3));
        QTest::keyClick(MuzForm3, Qt::Key_G, Qt::ControlModifier);
        QApplication::processEvents();
        GalleryWindow* gallery = GalleryWindow::Current();
        EXPECT_NE(gallery, nullptr);
        if (gallery == nullptr)
            return {};
        EXPECT_TRUE(QTest::qWaitFor([gallery] { return !gallery->Reading(); }, 10000));
        EXPECT_EQ(gallery->Model()->rowCount(), 8);
        gallery->resize(GalleryWindow::PreferredFrame);
        gallery->List()->setCurrentIndex(gallery->Model()->index(2));
        QApplication::processEvents();
        const QImage image = gallery->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        QApplication::closeAllWindows();
        return image;
    }

    WorkFolder folder;
    MelodyState state;
};

TEST_F(GalleryPictureTest, WithAFewComposedMelodies) {
    const QImage image = DrawTheGallery();
    ASSERT_FALSE(image.isNull());
    const QDir dir(VARNEL_SCREENSHOT_DIR);
    ASSERT_TRUE(dir.mkpath("."));
    EXPECT_TRUE(image.save(dir.filePath(BuildName)));
}

// As for the windows' pictures: the size always, the pixels only where the
// setup is the one recorded in docs/.
TEST_F(GalleryPictureTest, PictureInDocsIsCurrent) {
    const QImage image = DrawTheGallery();
    ASSERT_FALSE(image.isNull());
    const QDir docs(DocsDir());
    QFile recorded(docs.filePath(SetupFileName));
    ASSERT_TRUE(recorded.open(QIODevice::ReadOnly)) << "docs/" << SetupFileName;
    const bool sameSetup = QString::fromUtf8(recorded.readAll()) == RenderingSetup();
    const char* const remedy = "; scripts/update-screenshots.sh draws the pictures again";
    const QImage committed = QImage(docs.filePath(DocsName)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(committed.isNull()) << "no picture in docs/" << remedy;
    ASSERT_EQ(committed.size(), image.size()) << "another size" << remedy;
    if (sameSetup) {
        EXPECT_TRUE(committed == image) << "pixels differ" << remedy;
    }
}

} // namespace
