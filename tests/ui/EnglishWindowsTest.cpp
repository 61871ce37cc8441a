// SPDX-License-Identifier: GPL-3.0-or-later
// The windows as they are under an English environment: this program runs
// with LANGUAGE=en_US:ru (see CMakeLists.txt), so every caption, message,
// title and tooltip is to be English, and every caption is to fit the
// control it was designed for.
#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

#include "melody_data/UserMessages.h"
#include "tests/ui/WindowFixture.h"
#include "texts/Language.h"
#include "ui/Besm4Window.h"
#include "ui/GalleryModel.h"
#include "ui/GalleryWindow.h"
#include "ui/MainWindow.h"
#include "ui/MelodyView.h"
#include "ui/MelodyViewState.h"
#include "ui/NoteTooltip.h"
#include "ui/toolkit/DesignedForm.h"
#include "workbench/NewMelodySteps.h"

namespace {

using Messages = std::vector<QString>;

// Tests each UTF-16 unit against the Cyrillic block, U+0400 to U+04FF. One such letter is enough
// for true; empty text gives false, so a control without a caption passes.
bool HasCyrillic(const QString& text) {
    for (QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x04FF)
            return true;
    return false;
}

// The Russian text whose English entry is english, or english itself.
QString RussianOf(const QString& english) {
    // The table is keyed by the Russian text, so going back from English means walking its values.
    // Where two Russian texts share one translation, the first in the table's order is taken.
    for (const auto& [russian, translated] : EnglishEntries())
        if (QString::fromStdString(translated) == english)
            return QString::fromStdString(russian);
    // Text without an entry comes back unchanged. CheckWindow then measures the caption against
    // itself, so the width limit it takes from the Russian text holds for any length.
    return english;
}

// Room a push button's frame and margins take from its caption.
constexpr int ButtonMargins = 12;

// Adds to the common window fixture a melody view state that starts clean, and the check that the
// window tests share.
class EnglishWindowsTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The view state is one instance for the whole process, so a melody shown by an earlier
        // test would still be there. The melody view's title for no new melody depends on this
        // reset.
        MelodyViewState::Instance().Reset();
    }

    // Every caption of window: English, and no wider than its designed
    // width in Tahoma (the Russian caption's width where another face makes
    // even that one wider). A picture of the window in English goes to the
    // build folder. Returns how many captions were looked at.
    static int CheckWindow(QWidget* window, const char* pictureName) {
        // The same checks run for several windows; the trace puts the window's name into every
        // failure below, and the inner traces add the control's.
        SCOPED_TRACE(pictureName);
        EXPECT_FALSE(HasCyrillic(window->windowTitle())) << window->windowTitle().toStdString();
        int captions = 0;
        for (QLabel* label : window->findChildren<QLabel*>()) {
            SCOPED_TRACE(label->objectName().toStdString());
            const QString text = label->text();
            EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
            const QVariant designed = label->property(DesignedWidthProperty);
            // A label without the property gives an invalid QVariant. Its language has been
            // checked by now, but it is neither measured nor counted.
            if (!designed.isValid())
                continue;
            ++captions;
            const QFontMetrics metrics(label->font());
            const int english = metrics.horizontalAdvance(text);
            // In Tahoma the designed width is the only limit; in another face the Russian width
            // may raise it. With a designed width of 100, a Russian caption of 110 and an English
            // one of 105, the label passes in another face and fails in Tahoma.
            if (label->font().family() == "Tahoma") {
                EXPECT_LE(english, designed.toInt()) << text.toStdString();
            }
            EXPECT_LE(english,
                      std::max(designed.toInt(), metrics.horizontalAdvance(RussianOf(text))))
                << text.toStdString();
            // The label's width now may differ from the designed one, so a caption within the
            // limits above could still be cut off.
            EXPECT_LE(english, label->width()) << "clipped: " << text.toStdString();
        }
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            SCOPED_TRACE(button->objectName().toStdString());
            const QString text = button->text();
            EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
            // Every button counts, with or without a designed width, unlike the labels.
            ++captions;
            const QFontMetrics metrics(button->font());
            const int english = metrics.horizontalAdvance(text);
            // A button 90 wide leaves 78 for its caption. An English caption of 80 then passes
            // only if the Russian one is at least 80 wide too.
            EXPECT_LE(english, std::max(button->width() - ButtonMargins,
                                        metrics.horizontalAdvance(RussianOf(text))))
                << text.toStdString();
        }
        for (QAction* action : window->actions())
            EXPECT_FALSE(HasCyrillic(action->text())) << action->text().toStdString();
        // What a screen reader says is English too, though it is not shown.
        for (QWidget* control : window->findChildren<QWidget*>()) {
            EXPECT_FALSE(HasCyrillic(control->accessibleName()))
                << control->accessibleName().toStdString();
            EXPECT_FALSE(HasCyrillic(control->accessibleDescription()))
                << control->accessibleDescription().toStdString();
        }

        const QPixmap picture = window->grab();
        // A pixmap's size is in device pixels and the window's is not, so this equality needs a
        // device pixel ratio of 1.
        EXPECT_EQ(picture.size(), window->size());
        const QDir dir(QStringLiteral(UI_TEST_OUTPUT_DIR "/screenshots-english"));
        // Saving does not create folders, so this has to come first; mkpath also succeeds when the
        // folder is already there.
        EXPECT_TRUE(dir.mkpath("."));
        EXPECT_TRUE(picture.save(dir.filePath(QString(pictureName) + ".png")));
        return captions;
    }
};

TEST_F(EnglishWindowsTest, TheEnvironmentChoosesEnglish) {
    EXPECT_EQ(ProgramLanguage(), Language::English);
}

TEST_F(EnglishWindowsTest, EveryWindowIsEnglishAndItsCaptionsFit) {
    TMuzForm1 main(state);
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    // The exact count guards against loops that find nothing and so pass. It is the labels with a
    // designed width plus all the buttons, and changes when either is added or removed.
    EXPECT_EQ(CheckWindow(&main, "main-window"), 7);
    EXPECT_EQ(main.SintezMelodii->text(), "Melody synthesis ...");

    auto* besm4 = new TMuzForm2BESM4(state, owner.get());
    // Nothing here calls show() on this window, so the wait succeeds only if it shows itself when
    // constructed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(besm4));
    EXPECT_EQ(CheckWindow(besm4, "besm4-window"), 10);
    EXPECT_EQ(besm4->MelodiiBESM4Play->text(), "Play the BESM-4 melodies");

    TMuzForm3* synthesis = OpenWindow();
    EXPECT_EQ(CheckWindow(synthesis, "synthesis-window"), 17);
    EXPECT_EQ(synthesis->windowTitle(), "VarnelKompozitor  V. 1.0.1");
    EXPECT_EQ(synthesis->MelodNewForm->text(), "Compose");
    EXPECT_EQ(synthesis->MelodNewPlay->accessibleDescription(), "Play the new melody");
    QAccessibleInterface* grid = QAccessible::queryAccessibleInterface(synthesis->StringGrid1);
    EXPECT_EQ(grid->text(QAccessible::Name), "Step ranks");
    // Arguments are row, then column. Row 0 holds the headings and column 0 stands for step 2, so
    // cell (1, 0) is step 2, rank 1, and column 6 is step 8.
    EXPECT_EQ(grid->tableInterface()->cellAt(1, 0)->text(QAccessible::Name), "step 2, rank 1");
    EXPECT_EQ(grid->tableInterface()->cellAt(0, 6)->text(QAccessible::Name), "step 8");

    MelodyView* view = MelodyView::Open(synthesis);
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    Settle();
    CheckWindow(view, "melody-view");
    EXPECT_EQ(view->windowTitle(), "Melody view");
    EXPECT_EQ(view->TitleLine(), "No new melody has been composed yet");
    ASSERT_FALSE(synthesis->actions().isEmpty());
    EXPECT_EQ(synthesis->actions().front()->text(), "Melody view ...");
}

// An empty gallery says in English how melodies get there, quoting the
// English buttons, and the text fits the gallery at its smallest.
TEST_F(EnglishWindowsTest, TheEmptyGallerySaysHowInEnglish) {
    // An empty file, not a missing one: a list that cannot be found is reported as an error and
    // shows no such text. It must be written before the gallery opens and reads it.
    WriteBytes(OutputFileName, "");
    TMuzForm3* synthesis = OpenWindow();
    GalleryWindow* gallery = GalleryWindow::Open(synthesis, state);
    ASSERT_NE(gallery, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(gallery));
    // The list is read on the gallery's thread.
    ASSERT_TRUE(QTest::qWaitFor([gallery] { return !gallery->Reading(); }, 10000));
    gallery->resize(GalleryWindow::MinimumFrame);
    // The text's rectangle is asked for below, so the new size has to be laid out first.
    Settle();
    ASSERT_EQ(gallery->Model()->rowCount(), 0);
    EXPECT_EQ(gallery->StatusText(), "Melodies in the list: 0");
    const QString text = gallery->List()->EmptyText();
    EXPECT_FALSE(HasCyrillic(text)) << text.toStdString();
    // The captions come from the buttons themselves, so renaming a button without changing the
    // text fails here.
    for (QPushButton* button : {synthesis->MelodNewForm, synthesis->MelodNewAdd})
        EXPECT_TRUE(text.contains(u'\u201C' + button->text() + u'\u201D')) << text.toStdString();
    const QRect shown = gallery->List()->EmptyTextRect();
    EXPECT_FALSE(shown.isEmpty());
    EXPECT_TRUE(gallery->List()->viewport()->rect().contains(shown))
        << shown.width() << "x" << shown.height();
    gallery->close();
}

TEST_F(EnglishWindowsTest, MessagesAreEnglish) {
    TMuzForm3* window = OpenWindow();
    struct Case {
        QLineEdit* box;
        const char* typed;
        QPushButton* button;
        const char* message;
    };
    // The cases share one window and run in order. Source melodies go from 1 to 11, so 0 and 12
    // lie just outside. The last case composes a melody, which the click on MelodNewAdd after the
    // loop then adds.
    const Case cases[] = {
        {window->NomerMelInputE, "0", window->InputMelodPlay,
         "You entered melody No. < 1; melody No. = 1 is used"},
        {window->NomerMelInputE, "12", window->InputMelodPlay,
         "You entered melody No. > 11; melody No. = 11 is used"},
        {window->NomerMelInputE, "", window->InputMelodPlay,
         "You entered a wrong number; enter it again"},
        {window->NomerMelOutputE, "0", window->OutputMelodRead,
         "There is no melody with that number; the first melody is read"},
        {window->NomerMelOutputE, "9", window->OutputMelodRead,
         "There is no melody with that number; the last melody was read"},
        {window->MinStatE, "0", window->MelodNewForm,
         "You entered MinStat < 1; MinStat = 1 is used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so the comparison demands exactly one message, with none left
        // from the case before.
        messages.clear();
        Type(c.box, QString::fromUtf8(c.typed));
        Click(c.button);
        EXPECT_EQ(messages, Messages{QString::fromUtf8(c.message)});
    }
    messages.clear();
    Click(window->MelodNewAdd);
    EXPECT_EQ(messages, Messages{"The composed melody has been added to the end of the list"});
    // Nothing clears errors in this test, so this covers every click above.
    EXPECT_EQ(errors, Messages{});
}

// The conversion error is the platform's own text, the same in both languages.
TEST_F(EnglishWindowsTest, TheConversionErrorKeepsItsText) {
    TMuzForm3* window = OpenWindow();
    window->NomerPosledE->setText("12a"); // pasted: the box takes only digits from the keyboard
    Click(window->NomerPosledPrimeni);
    EXPECT_EQ(errors, Messages{"''12a'' is not a valid integer value."});
    errors.clear();
    Type(window->MinStatE, "");
    Click(window->MelodNewForm);
    // The text between the quotes is empty, so the two pairs of quote marks stand together as
    // four.
    EXPECT_EQ(errors, Messages{"'''' is not a valid integer value."});
    EXPECT_EQ(messages, Messages{});
}

// Reads the titles from the shared view state and never opens the melody view: playing, reading
// and composing each set the melody there.
TEST_F(EnglishWindowsTest, MelodyViewTitlesAndTooltipsAreEnglish) {
    TMuzForm3* window = OpenWindow();
    Type(window->NomerMelInputE, "3");
    Click(window->InputMelodPlay);
    EXPECT_EQ(MelodyViewState::Instance().Melody().TitleLine(), "Source melody 3");
    Click(window->OutputMelodRead);
    EXPECT_EQ(MelodyViewState::Instance().Melody().TitleLine(), "Melody 1 of the list");

    Click(window->MelodNewForm);
    const TimedMelody& shown = MelodyViewState::Instance().Melody();
    EXPECT_EQ(shown.TitleLine(), "New melody: order 1, MinStat 1, ranks 1 1 1 1 1 1 1");
    const CompositionReport* report = MelodyViewState::Instance().Report();
    // The tooltips below explain notes from this report, so the test stops here without one.
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(shown.notes.size(), static_cast<std::size_t>(MelodyLength));
    for (const TimedNote& note : shown.notes) {
        const QString tooltip = QString::fromStdString(NoteTooltip(note, report));
        SCOPED_TRACE(tooltip.toStdString());
        EXPECT_FALSE(HasCyrillic(tooltip));
        EXPECT_TRUE(tooltip.startsWith(QString("Position %1: note ").arg(note.position)));
        EXPECT_TRUE(tooltip.contains(" Hz, 400 ms\n"));
        // Everything after the first line, which holds the position, note, frequency and duration.
        // Position 1 has no step leading to it, so it names the starting note; positions from 2 on
        // give their step and its score.
        const QString why = tooltip.section('\n', 1);
        EXPECT_TRUE(note.position == 1 ? why == "Starting note: 50 before the shift"
                                       : why.startsWith("Step ") && why.contains(", score "))
            << why.toStdString();
    }
}

} // namespace
