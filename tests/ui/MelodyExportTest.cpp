// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QFileDialog>
#include <QTimer>
#include <filesystem>

#include "scores/ScoreWriters.h"
#include "tests/support/ExportContent.h"
#include "tests/support/FixtureFiles.h"
#include "tests/ui/WindowFixture.h"
#include "ui/MelodyExport.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "workbench/SourceMelodySteps.h"

namespace {

// Writes the melody held in the shared view state to files in the export formats, and checks the
// files' contents and what the user is told. SetUp puts a source melody into that state, so the
// tests can export without opening a view; only the last goes through the view and its dialog.
class MelodyExportTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The instance is shared by the whole process, so what an earlier test left there is
        // cleared first.
        MelodyViewState::Instance().Reset();
        state.NomerMelInput = 3;
        MelodyViewState::Instance().Show(TimedSourceMelody(state));
    }
};

// Each format of the dialog writes the melody shown, with its title.
TEST_F(MelodyExportTest, EveryFormatOfTheMelodyShown) {
    const QStringList filters = ExportNameFilters();
    // The index into the filters is also the format's number, and names and starts follow the same
    // order. ASSERT keeps the loop inside both arrays.
    ASSERT_EQ(filters.size(), 7);
    const char* const names[] = {"m.wav", "m.mid", "m.musicxml", "m.abc", "m.ly", "m.svg", "m.png"};
    const char* const starts[] = {"RIFF", "MThd", "<?xml", "X:1", "\\version", "<?xml", "\x89PNG"};
    for (int i = 0; i < filters.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(ExportShownMelody(names[i], i));
        const std::string bytes = ReadBytes(names[i]);
        // rfind from position 0 can match only at the very start.
        EXPECT_EQ(bytes.rfind(starts[i], 0), 0u);
    }
    const TimedMelody shown = MelodyViewState::Instance().Melody();
    EXPECT_EQ(ReadBytes("m.abc"),
              AbcText(LayOutScore({shown}, 0, {shown.title, "", "VarnelKompozitor 1.0.1"})));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

// A melody file is refused with a message, and nothing is written.
TEST_F(MelodyExportTest, AMelodyFileIsRefusedAndLeftAsItWas) {
    const std::string before = ReadBytes("Muz72Out.TXT");
    EXPECT_FALSE(ExportShownMelody("Muz72Out.TXT", 3));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].contains("Muz72Out.TXT")) << messages[0].toStdString();
    EXPECT_EQ(ReadBytes("Muz72Out.TXT"), before);
    // A folder that does not exist is a failed write, so it is reported among the errors, not the
    // messages.
    EXPECT_FALSE(ExportShownMelody("no-such-folder/m.abc", 3));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

// Ctrl+E in the view opens the standard file dialog with the seven formats.
TEST_F(MelodyExportTest, CtrlEOpensTheFileDialog) {
    MelodyView* view = MelodyView::Open(owner.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    // The user clicks into the view before typing there: a view that the
    // showing alone made active hands its keys back.
    QTest::mouseClick(view, Qt::LeftButton);
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view));
    QStringList offered;
    const std::string path = (std::filesystem::current_path() / "dialog.ly").string();
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr)
            return;
        offered = dialog->nameFilters();
        dialog->selectNameFilter(ExportNameFilters()[4]);
        dialog->selectFile(QString::fromStdString(path));
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QTest::keyClick(view, Qt::Key_E, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(offered, ExportNameFilters());
    EXPECT_EQ(ReadBytes(path).rfind("\\version", 0), 0u);
}

// The view's "Экспорт…" action, taken as the user takes it, writes under each
// filter of its dialog a file of the filter's format. The filters and their
// formats are written out here, so that a filter that runs another format's
// writer fails.
TEST_F(MelodyExportTest, EveryFilterOfTheDialogWritesAFileOfItsFormat) {
    struct Case {
        const char* filter;
        const char* ending;
        ExportFormat format;
    };
    const Case cases[] = {{"WAV (*.wav)", ".wav", ExportFormat::Wav},
                          {"MIDI (*.mid *.midi)", ".mid", ExportFormat::Midi},
                          {"MusicXML (*.musicxml *.xml)", ".musicxml", ExportFormat::MusicXml},
                          {"ABC (*.abc)", ".abc", ExportFormat::Abc},
                          {"LilyPond (*.ly)", ".ly", ExportFormat::LilyPond},
                          {"SVG (*.svg)", ".svg", ExportFormat::Svg},
                          {"PNG (*.png)", ".png", ExportFormat::Png}};
    MelodyView* view = MelodyView::Open(owner.get());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    QAction* exportAction = view->findChild<QAction*>("ExportCommand");
    ASSERT_NE(exportAction, nullptr);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        const std::string name = std::string("m").append(std::to_string(n++)).append(c.ending);
        const std::string path = (std::filesystem::current_path() / name).string();
        QStringList offered;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            offered = dialog->nameFilters();
            dialog->selectNameFilter(Q(c.filter));
            dialog->selectFile(QString::fromStdString(path));
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        });
        exportAction->trigger();
        Settle();
        EXPECT_EQ(offered.size(), static_cast<int>(std::size(cases)));
        EXPECT_TRUE(offered.contains(Q(c.filter)));
        EXPECT_EQ(NotAFileOf(c.format, ReadBytes(path)), "");
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

} // namespace
