// SPDX-License-Identifier: GPL-3.0-or-later
// The gallery of composed melodies in process: opened like the melody view,
// a row per melody of the list with its figures, following the file as it
// grows or changes, a chosen row in the melody view, Return and a double
// click playing it and Escape stopping it, its explanation and exports, a
// list of 100,000 melodies drawn only where seen; and the list and the
// state's read-back never touched.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDialog>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>

#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/support/ContextMenus.h"
#include "tests/support/ExportContent.h"
#include "tests/support/MidiFileReader.h"
#include "tests/ui/OpenCases.h"
#include "tests/ui/StoppableOutput.h"
#include "tests/ui/WindowFixture.h"
#include "ui/Besm4Window.h"
#include "ui/GalleryDelegate.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/RollWidget.h"
#include "ui/toolkit/HandlerGuard.h"
#include "workbench/MelodyFigures.h"

namespace {

class GalleryTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        MelodyViewState::Instance().Reset();
    }
    void TearDown() override {
        // The chooser set by the export test refers to that test's local variables, so it must not
        // stay installed once the test has ended.
        GalleryWindow::SetExportPathChooserForTests({});
        WindowTest::TearDown();
    }

    GalleryWindow* OpenGallery() {
        TMuzForm3* window = OpenWindow();
        synthesis = window;
        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        Settle();
        GalleryWindow* gallery = GalleryWindow::Current();
        EXPECT_NE(gallery, nullptr);
        if (gallery != nullptr) {
            EXPECT_TRUE(QTest::qWaitForWindowActive(gallery));
            EXPECT_TRUE(ReadToTheEnd(gallery));
        }
        Settle();
        return gallery;
    }

    // Waits, on the gallery's own event loop, until the list it reads on
    // its thread has been shown to its end.
    static bool ReadToTheEnd(GalleryWindow* gallery) {
        return QTest::qWaitFor([&] { return !gallery->Reading(); }, 10000);
    }

    // The list file as it is now, to show that nothing changed it.
    static std::string ListBytes() { return ReadBytes(OutputFileName); }

    // Waits, on the gallery's own event loop, until it shows `rows` rows.
    static bool ShowsRows(GalleryWindow* gallery, int rows) {
        // Returns as soon as the count matches, or false after 5000 ms. The events must run
        // meanwhile, because the gallery learns of a changed file through them.
        return QTest::qWaitFor([&] { return gallery->Model()->rowCount() == rows; }, 5000);
    }

    TMuzForm3* synthesis = nullptr; // the window the gallery was opened from

    // Rows count from 0 while the titles count from 1: Choose(gallery, 1) shows "Мелодия 2 из
    // списка". Settle lets the melody view follow before the caller looks at it.
    static void Choose(GalleryWindow* gallery, int row) {
        gallery->List()->setCurrentIndex(gallery->Model()->index(row));
        Settle();
    }
};

class GalleryOpenTest : public GalleryTest, public testing::WithParamInterface<OpenCase> {};

TEST_P(GalleryOpenTest, OpensOneOwnedGalleryFromTheWindowsAndRaisesItAgain) {
    const OpenCase& c = GetParam();
    QWidget* window = nullptr;
    QWidget* face = nullptr;
    if (c.from == From::Synthesis) {
        TMuzForm3* synthesis = OpenWindow();
        window = synthesis;
        face = synthesis->Label5;
    } else {
        auto* besm4 = new TMuzForm2BESM4(state, owner.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(besm4));
        Settle();
        window = besm4;
        face = besm4->Label1;
    }
    ASSERT_EQ(GalleryWindow::Current(), nullptr);
    const auto open = [&] {
        Activate(window);
        if (c.way == Way::Shortcut) {
            QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        } else {
            // The melody view's entry stays first, where it always stood.
            EXPECT_EQ(PickFromContextMenu(face, 1),
                      (QStringList{Q("Нотная лента ..."), Q("Сочинённые мелодии ...")}));
        }
        Settle();
    };
    open();
    GalleryWindow* gallery = GalleryWindow::Current();
    ASSERT_NE(gallery, nullptr);
    ExpectTheOneOwnedWindow(gallery, owner.get(), Q("Сочинённые мелодии"));
    EXPECT_EQ(MelodyView::Current(), nullptr) << "the melody view is not opened with it";

    gallery->close();
    Settle();
    EXPECT_FALSE(gallery->isVisible());
    open();
    EXPECT_EQ(GalleryWindow::Current(), gallery) << "one gallery for the program";
    ExpectTheOneOwnedWindow(gallery, owner.get(), Q("Сочинённые мелодии"));
}

INSTANTIATE_TEST_SUITE_P(Ways, GalleryOpenTest, testing::ValuesIn(OpenCases("CtrlG")),
                         OpenCaseName);

TEST_F(GalleryTest, ShowsEveryMelodyOfTheListWithItsFigures) {
    // The third melody is source melody 4 with 7 added to every note. The shift changes the
    // pitches but not the steps between them, which is what the longest run is expected to
    // recognise.
    const std::string list = ListRecord(ListMelody1) + ListRecord(ListMelody2) +
                             ListRecord(MelodyOf([](int p) { return SourceNote(4, p) + 7; }));
    WriteBytes(OutputFileName, list);
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    GalleryModel* model = gallery->Model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(gallery->StatusText(), Q("Мелодий в списке: 3"));
    const TMelod expected[] = {ListMelody1, ListMelody2,
                               MelodyOf([](int p) { return SourceNote(4, p) + 7; })};
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        // The display role gives the number in the list, which is the row plus one.
        EXPECT_EQ(model->data(model->index(row), Qt::DisplayRole).toInt(), row + 1);
        EXPECT_EQ(model->Melody(row), expected[row]);
        // Worked out here from the expected melody itself, so a row that carried the figures of
        // another melody would differ.
        const MelodyFigures figures = FiguresOf(expected[row], state);
        EXPECT_EQ(model->Figures(row).longestRun.length, figures.longestRun.length);
        EXPECT_EQ(model->Figures(row).Range(), figures.Range());
        EXPECT_EQ(model->data(model->index(row), Qt::ToolTipRole).toString(),
                  QString::fromStdString(LongestRunText(figures.longestRun)));
        EXPECT_EQ(model->Timed(row).title, "Мелодия " + std::to_string(row + 1) + " из списка");
    }
    // The third moves as source melody 4 does all the way.
    EXPECT_EQ(model->Figures(2).longestRun.melody, 4);
    // The run is counted in notes, and all 64 match although each is 7 higher than in the source.
    EXPECT_EQ(model->Figures(2).longestRun.length, 64);
    // Compared last, after the file has been read and every row asked for its data.
    EXPECT_EQ(ListBytes(), list);
}

TEST_F(GalleryTest, FollowsTheFileAsTheWindowsAndOthersChangeIt) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(gallery->Model()->rowCount(), 2);
    // Row 1 is chosen so that the append below can show that growth keeps the choice; a model that
    // reset itself would lose the current row.
    Choose(gallery, 1);

    // Appended by the synthesis window: a third row, the chosen one kept.
    Activate(synthesis);
    // Composing puts the melody in state.MelodNew, and adding appends it to the file, so the new
    // row can be compared with the state.
    Click(synthesis->MelodNewForm);
    Click(synthesis->MelodNewAdd);
    ASSERT_TRUE(ShowsRows(gallery, 3));
    EXPECT_EQ(gallery->Model()->Melody(2), state.MelodNew);
    EXPECT_EQ(gallery->List()->currentIndex().row(), 1);
    EXPECT_EQ(gallery->StatusText(), Q("Мелодий в списке: 3"));

    // Appended by another program: a fourth.
    const std::string list = ListBytes() + ListRecord(MelodyFrom(4));
    // Writes the whole file again with the old bytes in front, so the earlier records are
    // unchanged and one more follows.
    WriteBytes(OutputFileName, list);
    ASSERT_TRUE(ShowsRows(gallery, 4));
    EXPECT_EQ(gallery->Model()->Melody(3), MelodyFrom(4));

    // Made anew under the same name (an editor saves so): followed still.
    WriteBytes("Muz72Out.new", ListRecord(MelodyFrom(7)));
    // The rename puts another file under the old name. A watch bound to the old file would hear
    // nothing more, which is why a further write follows below: it must be noticed too.
    std::filesystem::rename("Muz72Out.new", OutputFileName);
    // The list shrinks from four rows to one, so the chosen row 1 no longer exists and the gallery
    // has to cope with that.
    ASSERT_TRUE(ShowsRows(gallery, 1));
    EXPECT_EQ(gallery->Model()->Melody(0), MelodyFrom(7));
    WriteBytes(OutputFileName, ListBytes() + ListRecord(MelodyFrom(8)));
    ASSERT_TRUE(ShowsRows(gallery, 2));

    // Gone, the list reads as the error it is; back again, it shows again.
    std::filesystem::remove(OutputFileName);
    // A missing file empties the gallery and leaves it open; it must go on looking for the name,
    // since the file comes back below.
    ASSERT_TRUE(ShowsRows(gallery, 0));
    EXPECT_EQ(gallery->StatusText(),
              Q("Прочитано мелодий: 0; дальше: The specified file was not found."));
    WriteBytes(OutputFileName, ListRecord(MelodyFrom(9)));
    ASSERT_TRUE(ShowsRows(gallery, 1));
    EXPECT_EQ(gallery->StatusText(), Q("Мелодий в списке: 1"));
}

TEST_F(GalleryTest, ShowsTheMelodiesBeforeOneThatDoesNotRead) {
    // The third record starts with readable numbers and breaks at 12a. None of it becomes a row:
    // the count stays 2, and the status gives the reason.
    WriteBytes(OutputFileName, ListRecord(ListMelody1) + ListRecord(ListMelody2) + "\r\n 1 2 12a");
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->Model()->rowCount(), 2);
    EXPECT_EQ(gallery->StatusText(), Q("Прочитано мелодий: 2; дальше: Invalid numeric input."));
}

// The pixels of the gallery's rows darker than mid-grey, inside where the
// empty text stands and outside it.
std::pair<int, int> DarkPixels(EmptyTextListView* list) {
    const QImage image = list->viewport()->grab().toImage();
    const QRect text = list->EmptyTextRect();
    const qreal scale = image.devicePixelRatio();
    std::pair<int, int> dark{0, 0};
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::max({pixel.red(), pixel.green(), pixel.blue()}) >= 0x80)
                continue;
            if (text.contains(QPoint(static_cast<int>(x / scale), static_cast<int>(y / scale))))
                ++dark.first;
            else
                ++dark.second;
        }
    return dark;
}

struct EmptyCase {
    const char* name;
    std::optional<std::string> list; // none: no list file
    int rows;
    bool saysHow;
    const char* status;
};

const EmptyCase EmptyCases[] = {
    {"empty list", "", 0, true, "Мелодий в списке: 0"},
    {"one melody", ListRecord(MelodyFrom(3)), 1, false, "Мелодий в списке: 1"},
    // A list that does not read is not empty: the line below says why.
    {"no list file", std::nullopt, 0, false,
     "Прочитано мелодий: 0; дальше: The specified file was not found."},
    {"first melody unreadable", "\r\n 1 2 12a", 0, false,
     "Прочитано мелодий: 0; дальше: Invalid numeric input."},
};

TEST_F(GalleryTest, AnEmptyListSaysHowMelodiesGetThere) {
    for (const EmptyCase& c : EmptyCases) {
        SCOPED_TRACE(c.name);
        if (c.list)
            WriteBytes(OutputFileName, *c.list);
        else
            std::filesystem::remove(OutputFileName);
        GalleryWindow* gallery = GalleryWindow::Current();
        if (gallery == nullptr) {
            gallery = OpenGallery();
            ASSERT_NE(gallery, nullptr);
            // The smallest the gallery is made: the text still fits.
            gallery->resize(GalleryWindow::MinimumFrame);
        }
        gallery->Reread();
        ASSERT_TRUE(ReadToTheEnd(gallery));
        Settle();
        ASSERT_EQ(gallery->Model()->rowCount(), c.rows);
        EXPECT_EQ(gallery->StatusText(), Q(c.status));
        EmptyTextListView* list = gallery->List();
        const QRect text = list->EmptyTextRect();
        if (c.saysHow) {
            // In the words of the buttons that compose and add.
            EXPECT_EQ(list->EmptyText(), Q(GalleryEmptyText));
            for (QPushButton* button : {synthesis->MelodNewForm, synthesis->MelodNewAdd})
                EXPECT_TRUE(list->EmptyText().contains(u'«' + button->text() + u'»'))
                    << button->text().toStdString();
        }
        EXPECT_EQ(!text.isEmpty(), c.saysHow);
        if (c.rows > 0)
            continue;
        // Painted where it stands and nowhere else; an unreadable list's
        // rows are blank.
        const auto [inside, outside] = DarkPixels(list);
        EXPECT_EQ(inside > 100, c.saysHow) << inside;
        EXPECT_EQ(outside, 0);
        if (c.saysHow) {
            EXPECT_TRUE(list->viewport()->rect().contains(text))
                << text.width() << "x" << text.height();
        }
    }

    // Composed and added in the synthesis window, the first melody takes the
    // text's place; the list emptied again, the text is back.
    WriteBytes(OutputFileName, "");
    GalleryWindow* gallery = GalleryWindow::Current();
    ASSERT_NE(gallery, nullptr);
    gallery->Reread();
    ASSERT_TRUE(ReadToTheEnd(gallery));
    ASSERT_FALSE(gallery->List()->EmptyTextRect().isEmpty());
    Activate(synthesis);
    Click(synthesis->MelodNewForm);
    Click(synthesis->MelodNewAdd);
    ASSERT_TRUE(ShowsRows(gallery, 1));
    EXPECT_TRUE(gallery->List()->EmptyTextRect().isEmpty());
    WriteBytes(OutputFileName, "");
    ASSERT_TRUE(ShowsRows(gallery, 0));
    EXPECT_FALSE(gallery->List()->EmptyTextRect().isEmpty());
}

TEST_F(GalleryTest, AChosenRowIsShownInTheMelodyViewAndTheReadBackStaysAsItWas) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    // Marks the read-back with values that choosing a row could not produce: the list has two
    // melodies, so neither number 7 nor this melody can come from it.
    state.OutputMelod = MelodyFrom(30);
    state.NomerMelOutput = 7;
    Choose(gallery, 1);
    MelodyView* view = MelodyView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->TitleLine(), Q("Мелодия 2 из списка"));
    const std::vector<TimedNote>& notes = view->Roll()->Melody().notes;
    ASSERT_EQ(notes.size(), 64u);
    for (const TimedNote& note : notes)
        EXPECT_EQ(note.note, ListMelody2[note.position]);

    // Down moves to the next row, which the view then shows.
    Choose(gallery, 0);
    // The step above chose row 0 by call; this one moves by the keyboard, which has to reach the
    // view in the same way.
    QTest::keyClick(gallery->List(), Qt::Key_Down);
    Settle();
    EXPECT_EQ(view->TitleLine(), Q("Мелодия 2 из списка"));
    EXPECT_EQ(state.OutputMelod, MelodyFrom(30)) << "the synthesis window's read-back";
    EXPECT_EQ(state.NomerMelOutput, 7);
}

TEST_F(GalleryTest, ReturnAndADoubleClickPlayTheRowAndEscapeStopsIt) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    state.OutputMelod = MelodyFrom(30);
    Choose(gallery, 1);
    recorder.requests.clear();
    QTest::keyClick(gallery->List(), Qt::Key_Return);
    Settle();
    EXPECT_EQ(recorder.requests, TonesOf(ListMelody2));
    EXPECT_EQ(state.ToneDur, 400);

    // Cleared before the row is chosen, so the comparison below also shows that choosing alone
    // plays nothing.
    recorder.requests.clear();
    Choose(gallery, 0);
    // Key_Enter is the key of the numeric pad, distinct from Key_Return, and both must play.
    QTest::keyClick(gallery->List(), Qt::Key_Enter);
    Settle();
    EXPECT_EQ(recorder.requests, TonesOf(ListMelody1));

    recorder.requests.clear();
    const QRect second = gallery->List()->visualRect(gallery->Model()->index(1));
    // A user's double click begins with a single one. That one chooses the row and must not play
    // it, or the tones below would be there twice. The viewport is the widget that receives a
    // list's mouse events.
    QTest::mouseClick(gallery->List()->viewport(), Qt::LeftButton, {}, second.center());
    QTest::mouseDClick(gallery->List()->viewport(), Qt::LeftButton, {}, second.center());
    Settle();
    EXPECT_EQ(recorder.requests, TonesOf(ListMelody2));
    EXPECT_EQ(state.OutputMelod, MelodyFrom(30)) << "the synthesis window plays what it read";

    // Escape while it plays: it stops after the third tone.
    SetToneOutputFactory([this]() -> std::unique_ptr<ToneOutput> {
        return std::make_unique<StoppableOutput>(recorder, onTone);
    });
    recorder.requests.clear();
    int tones = 0;
    onTone = [&] {
        // Pressed from within the third tone, while the handler is still playing. That tone has
        // already been requested, so exactly three are recorded; a melody played through would
        // give 64.
        if (++tones == 3)
            QTest::keyClick(gallery->windowHandle(), Qt::Key_Escape);
    };
    QTest::keyClick(gallery->List(), Qt::Key_Return);
    // The function refers to local variables of this test, so it is dropped before they go.
    onTone = nullptr;
    EXPECT_EQ(recorder.requests.size(), 3u);
    EXPECT_FALSE(ProgramHeld());
    MelodyView* view = MelodyView::Current();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TitleLine(), Q("Мелодия 2 из списка"));
    EXPECT_FALSE(view->Roll()->HeardNote()) << "nothing lit once stopped";
}

TEST_F(GalleryTest, ExplainsARowFromItsContextMenu) {
    WriteBytes(OutputFileName, ListRecord(ListMelody1) +
                                   ListRecord(MelodyOf([](int p) { return SourceNote(4, p); })));
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    QListView* list = gallery->List();
    const QPoint at = list->visualRect(gallery->Model()->index(1)).center();
    WithContextMenu(list->viewport(), at, [](QMenu& menu) {
        ASSERT_EQ(menu.actions().size(), 2);
        EXPECT_EQ(menu.actions()[0]->text(), Q("Объяснить ..."));
        EXPECT_EQ(menu.actions()[1]->text(), Q("Экспорт"));
        QStringList formats;
        for (QAction* action : menu.actions()[1]->menu()->actions())
            formats << action->text();
        EXPECT_EQ(formats, (QStringList{"WAV ...", "MIDI ...", "MusicXML ...", "ABC ...",
                                        "LilyPond ...", "SVG ...", "PNG ..."}));
        menu.actions()[0]->trigger();
        menu.close();
    });
    Settle();
    auto* dialog = gallery->findChild<QDialog*>("MelodyExplanation");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), Q("Мелодия 2 из списка"));
    const QStringList lines =
        dialog->findChild<QPlainTextEdit*>("ExplanationText")->toPlainText().split('\n');
    ASSERT_GE(lines.size(), 17);
    EXPECT_TRUE(lines[0].startsWith(Q("Мелодия: ")));
    EXPECT_TRUE(lines[1].startsWith(Q("диапазон ")));
    EXPECT_EQ(lines[4], Q("копирует фразу из 64 нот исходной мелодии 4, позиции 1–64"));
    EXPECT_EQ(lines[9], Q("Исходная мелодия  4: копирует фразу из 64 нот исходной мелодии 4, "
                          "позиции 1–64"));
    dialog->close();
}

TEST_F(GalleryTest, ExportsARowAsWavMidiSvgAndPngWithoutTouchingTheList) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    const std::string list = ListBytes();
    std::vector<QString> suggested;
    QString target;
    // Stands in for the file dialog. It records the suggested name and returns the present value
    // of target, which the test sets before each export.
    GalleryWindow::SetExportPathChooserForTests([&](ExportFormat, const QString& name) {
        suggested.push_back(name);
        return target;
    });
    struct Case {
        ExportFormat format;
        const char* file;
        std::string start; // the file's first bytes
    };
    // The first bytes tell the formats apart. In the last one the hexadecimal escape ends after
    // 89, because P is not a hexadecimal digit.
    const Case cases[] = {{ExportFormat::Wav, "m.wav", "RIFF"},
                          {ExportFormat::Midi, "m.mid", "MThd"},
                          {ExportFormat::Svg, "m.svg", "<?xml"},
                          {ExportFormat::Png, "m.png", "\x89PNG"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        target = Q(c.file);
        gallery->ExportRow(1, c.format);
        const std::string bytes = ReadBytes(c.file);
        EXPECT_EQ(bytes.substr(0, c.start.size()), c.start);
    }
    // Row 1 suggests melody-2, the number the list shows, with the format's own extension; the
    // order is that of the cases.
    EXPECT_EQ(suggested, (std::vector<QString>{"melody-2.wav", "melody-2.mid", "melody-2.svg",
                                               "melody-2.png"}));
    // The SVG is the roll of melody 2, every note a bar.
    const std::string svg = ReadBytes("m.svg");
    EXPECT_NE(svg.find("<title>Мелодия 2 из списка</title>"), std::string::npos);
    std::size_t bars = 0;
    // Each search starts one character past the last match, so every bar is counted once and the
    // loop ends when no more are found.
    for (std::size_t at = svg.find("class=\"note\""); at != std::string::npos;
         at = svg.find("class=\"note\"", at + 1))
        ++bars;
    EXPECT_EQ(bars, 64u);
    // The MIDI file holds the melody's 64 notes and its title.
    const MidiFile midi = ReadMidiFile("m.mid");
    EXPECT_TRUE(midi.complete);
    std::size_t noteOns = 0;
    std::string name;
    for (const MidiEvent& event : midi.events) {
        // The upper half of the status byte is 0x90 for a note-on on any channel: 0x93 & 0xF0
        // gives 0x90. A velocity of 0 means note-off by MIDI convention, so it is not counted, and
        // the size is tested before data[1] is read.
        noteOns += (event.status & 0xF0) == 0x90 && event.data.size() == 2 && event.data[1] > 0;
        // Meta event 3 holds the track name; the first one that is not empty is kept.
        if (name.empty())
            name = MetaText(event, 3);
    }
    EXPECT_EQ(noteOns, 64u);
    EXPECT_EQ(name, "Мелодия 2 из списка");

    // The list itself is refused under any name, in a message as the melody
    // view's export refuses it; a cancelled choice writes nothing.
    std::filesystem::create_symlink(OutputFileName, "link.txt");
    // Three ways to reach a melody file: its plain name, a symbolic link with an unrelated name,
    // and the input file with a folder in front. A comparison of names alone would let the link
    // through and overwrite the list.
    for (const char* name : {"Muz72Out.TXT", "link.txt", "./Muz72IN.TXT"}) {
        SCOPED_TRACE(name);
        target = Q(name);
        messages.clear();
        RunHandler([&] { gallery->ExportRow(1, ExportFormat::Svg); });
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].contains(Q("файл мелодий"))) << messages[0].toStdString();
    }
    // An empty path stands for a cancelled choice.
    target.clear();
    gallery->ExportRow(1, ExportFormat::Wav);
    EXPECT_EQ(ListBytes(), list);
    EXPECT_EQ(ReadBytes(InputFileName).empty(), false);
}

// Each entry of the row's "Экспорт" menu, picked as the user picks it,
// writes a file of its own format: the captions and formats are written out
// here, so that an entry that runs another format's writer fails.
TEST_F(GalleryTest, EveryEntryOfTheExportMenuWritesAFileOfItsFormat) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    QString target;
    ExportFormat asked = ExportFormat::Wav;
    GalleryWindow::SetExportPathChooserForTests([&](ExportFormat format, const QString&) {
        asked = format;
        return target;
    });
    const std::pair<const char*, ExportFormat> entries[] = {
        {"WAV ...", ExportFormat::Wav},
        {"MIDI ...", ExportFormat::Midi},
        {"MusicXML ...", ExportFormat::MusicXml},
        {"ABC ...", ExportFormat::Abc},
        {"LilyPond ...", ExportFormat::LilyPond},
        {"SVG ...", ExportFormat::Svg},
        {"PNG ...", ExportFormat::Png}};
    QListView* list = gallery->List();
    const QPoint at = list->visualRect(gallery->Model()->index(1)).center();
    for (const auto& [caption, format] : entries) {
        SCOPED_TRACE(caption);
        target = Q(caption).left(4).trimmed() + ".export";
        QStringList offered;
        WithContextMenu(list->viewport(), at, [&offered, caption = caption](QMenu& menu) {
            ASSERT_EQ(menu.actions().size(), 2);
            for (QAction* action : menu.actions()[1]->menu()->actions()) {
                offered << action->text();
                if (action->text() == Q(caption))
                    action->trigger();
            }
            menu.close();
        });
        Settle();
        ASSERT_EQ(offered.size(), static_cast<int>(std::size(entries)));
        EXPECT_EQ(asked, format);
        EXPECT_EQ(NotAFileOf(format, ReadBytes(target.toStdString())), "");
    }
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(GalleryTest, OpensAHundredThousandMelodiesAndDrawsOnlyTheRowsSeen) {
    std::string list;
    // Reserves 19,400,000 characters at once, so that the text is not copied again and again while
    // it grows.
    list.reserve(100000 * 194);
    for (int k = 0; k < 100000; ++k)
        list += ListRecord(MelodyOf([k](int p) { return 1 + (k * 7 + p * 5) % 40; }));
    WriteBytes(OutputFileName, list);
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    ASSERT_EQ(gallery->Model()->rowCount(), 100000);
    QListView* view = gallery->List();
    // repaint draws at once, whereas update would only queue the drawing, so the count read next
    // includes all visible rows.
    view->viewport()->repaint();
    const std::size_t seen = gallery->Model()->RowsWorkedOut();
    // Whole rows that fit in the height, plus two for rows cut off at the top and the bottom. A
    // height of 10.5 rows gives 12.
    const std::size_t fit =
        static_cast<std::size_t>(view->viewport()->height()) / GalleryDelegate::RowHeight + 2;
    EXPECT_GT(seen, 0u);
    EXPECT_LE(seen, fit) << "rows worked out that are not seen";
    // To the end: only the rows there are drawn besides.
    view->scrollToBottom();
    view->viewport()->repaint();
    // The count may take in both screenfuls, the first and the last, but none of the rows scrolled
    // past between them.
    EXPECT_LE(gallery->Model()->RowsWorkedOut(), 2 * fit);
    // Looks 5 pixels above the lower edge: the last record must really stand at the bottom after
    // scrolling.
    const QModelIndex last = view->indexAt(QPoint(5, view->viewport()->height() - 5));
    EXPECT_EQ(last.row(), 99999);
    Choose(gallery, 99999);
    EXPECT_EQ(MelodyView::Current()->TitleLine(), Q("Мелодия 100000 из списка"));
}

// Holds the reads of the gallery's thread from the second on until opened:
// the first piece of the list is read, the next waits.
class ReadGate {
  public:
    ReadGate() {
        TextFileTestSeams().read = [this](int fd, void* buffer, std::size_t count) {
            if (std::this_thread::get_id() != window_ && reads_++ == 1) {
                std::unique_lock<std::mutex> lock(mutex_);
                opened_.wait(lock, [this] { return open_; });
            }
            return ::read(fd, buffer, count);
        };
    }
    // Opens the gate; the seam goes once the gallery has read to the end.
    ~ReadGate() { Open(); }
    void Open() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    static void Remove() { TextFileTestSeams().read = nullptr; }

  private:
    const std::thread::id window_ = std::this_thread::get_id();
    std::atomic<int> reads_{0};
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

TEST_F(GalleryTest, ShowsTheFirstRowsAndAnswersWhileTheRestIsRead) {
    std::string list;
    for (int k = 0; k < 20000; ++k)
        list += ListRecord(MelodyOf([k](int p) { return 1 + (k * 3 + p * 7) % 50; }));
    WriteBytes(OutputFileName, list);
    GalleryWindow* gallery = nullptr;
    {
        ReadGate gate;
        TMuzForm3* window = OpenWindow();
        QTest::keyClick(window, Qt::Key_G, Qt::ControlModifier);
        gallery = GalleryWindow::Current();
        ASSERT_NE(gallery, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gallery->Model()->rowCount() > 0; }, 10000));
        // The rest waits at the gate, and the window goes on: its rows are
        // counted so far, a row chosen shows in the melody view, the keys
        // move on from it.
        const int shown = gallery->Model()->rowCount();
        EXPECT_LT(shown, 20000);
        EXPECT_TRUE(gallery->Reading());
        EXPECT_EQ(gallery->StatusText(), Q("Мелодий в списке: ") + QString::number(shown));
        Choose(gallery, 3);
        ASSERT_NE(MelodyView::Current(), nullptr);
        EXPECT_EQ(MelodyView::Current()->TitleLine(), Q("Мелодия 4 из списка"));
        QTest::keyClick(gallery->List(), Qt::Key_Down);
        EXPECT_EQ(gallery->List()->currentIndex().row(), 4);
        EXPECT_EQ(MelodyView::Current()->TitleLine(), Q("Мелодия 5 из списка"));
        EXPECT_EQ(gallery->Model()->rowCount(), shown) << "nothing read past the gate";
        gate.Open();
        EXPECT_TRUE(ReadToTheEnd(gallery));
    }
    ReadGate::Remove();
    EXPECT_EQ(gallery->Model()->rowCount(), 20000);
    EXPECT_EQ(gallery->StatusText(), Q("Мелодий в списке: 20000"));
    EXPECT_EQ(gallery->List()->currentIndex().row(), 4) << "the rows before stay as they were";
    EXPECT_EQ(gallery->Model()->Melody(19999),
              MelodyOf([](int p) { return 1 + (19999 * 3 + p * 7) % 50; }));
}

TEST_F(GalleryTest, ReadsTheListWithTheLockOfRead) {
    GalleryWindow* gallery = OpenGallery();
    ASSERT_NE(gallery, nullptr);
    // Another instance holds the list for an append that never ends: the
    // read gives up as Читать does, and says so.
    const int other = ::open(OutputFileName, O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        FakeLockClock clock; // the two seconds of waiting pass at once
        gallery->Reread();
        ASSERT_TRUE(ReadToTheEnd(gallery));
        EXPECT_GT(clock.Pauses(), 0) << "it waited for the lock";
    }
    ::close(other);
    EXPECT_EQ(gallery->Model()->rowCount(), 0);
    EXPECT_TRUE(gallery->StatusText().startsWith(Q("Прочитано мелодий: 0; дальше: ")));
    gallery->Reread();
    ASSERT_TRUE(ReadToTheEnd(gallery));
    EXPECT_EQ(gallery->Model()->rowCount(), 2);
}

} // namespace
