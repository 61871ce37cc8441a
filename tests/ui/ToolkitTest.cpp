// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <stdexcept>

#include "melody_data/EInOutError.h"
#include "melody_data/IntegerText.h"
#include "tests/ui/ModalBoxCloser.h"
#include "ui/toolkit/ApplicationTitle.h"
#include "ui/toolkit/DigitsOnly.h"
#include "ui/toolkit/Fonts.h"
#include "ui/toolkit/HandlerGuard.h"
#include "ui/toolkit/MessageBoxes.h"

namespace {

// Checks the ui toolkit: the text of error boxes, the caption, the boxes themselves, the handler
// guard, the digits filter and the Tahoma fonts. Errors are followed at two depths: HookedBoxes
// swaps the boxes for hooks that write the texts down, while RealBoxes lets a modal box open and
// has it closed from within. The digits filter is tried with key events sent to a shown, focused
// QLineEdit.
TEST(ErrorDialogText, AppendsAFullStopAfterCharactersBeyondIt) {
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {
        {"The specified file was not found", "The specified file was not found."},
        {"I/O error 28", "I/O error 28."},
        {"'''' is not a valid integer value", "'''' is not a valid integer value."},
        {"Ends with a stop.", "Ends with a stop."},
        {"Bracket)", "Bracket)"},
        {"Blank ", "Blank "},
        {"Dash-", "Dash-"},
        {"Comma,", "Comma,"},
        {"Slash/", "Slash/."}, // '/' comes right after '.'
        {"Файл", "Файл."},
        {"", ""},
    };
    // A stop is added when the last character's code lies above that of '.' (0x2E): ')' (0x29), '
    // ' (0x20), '-' (0x2D) and ',' (0x2C) lie below it and stay, while '/' (0x2F), digits and
    // Cyrillic letters get one.
    for (const auto& c : cases)
        EXPECT_EQ(ErrorDialogText(QString::fromUtf8(c.text)), QString::fromUtf8(c.shown)) << c.text;
}

TEST(ApplicationTitle, IsTheProgramFileNameWithoutItsDirectory) {
    // The expected title is the name of the test executable, so renaming that target breaks this
    // and the RealBoxes captions.
    EXPECT_EQ(ApplicationTitle(), "ui_tests");
}

class HookedBoxes : public ::testing::Test {
  protected:
    void SetUp() override {
        MessageBoxHooks hooks;
        hooks.showMessage = [this](const QString& text) { messages.push_back(text); };
        hooks.showErrorDialog = [this](const QString& text) { errors.push_back(text); };
        SetMessageBoxHooksForTests(hooks);
    }
    // The hooks capture this, so they must go before the fixture is destroyed.
    void TearDown() override { SetMessageBoxHooksForTests({}); }
    std::vector<QString> messages;
    std::vector<QString> errors;
};

TEST_F(HookedBoxes, RunHandlerReportsWhatEscapesAndGoesOn) {
    bool after = false;
    RunHandler([] { throw EInOutError(2, "The specified file was not found"); });
    RunHandler([] { StrToInt("12a"); });
    RunHandler([] { throw std::runtime_error("other"); });
    RunHandler([] { throw std::bad_alloc(); });
    RunHandler([&] { after = true; });
    // The hook gets the raw text, without the full stop that the real dialog adds; bad_alloc is
    // given a wording of its own.
    EXPECT_EQ(errors, (std::vector<QString>{"The specified file was not found",
                                            "''12a'' is not a valid integer value", "other",
                                            "Out of memory"}));
    EXPECT_TRUE(after);
    EXPECT_TRUE(messages.empty());
}

TEST_F(HookedBoxes, ReadRoutinesShowTheirMessagesThroughTheSameSeam) {
    ShowMessageFunction()("Мелодии с таким № не существует; прочитана последняя мелодия");
    EXPECT_EQ(messages, std::vector<QString>{QString::fromUtf8(
                            "Мелодии с таким № не существует; прочитана последняя мелодия")});
}

TEST(RealBoxes, MessageBoxIsModalWithOneOkAndTheTitleAndReturnsWhenClosed) {
    BoxSeen seen;
    // This must come first, since ShowMessage does not return until the box is closed.
    CloseModalBoxWhenShown(seen);
    ShowMessage(QString::fromUtf8("Сочинённая мелодия добавлена в конец списка"));
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, "ui_tests");
    EXPECT_EQ(seen.text, QString::fromUtf8("Сочинённая мелодия добавлена в конец списка"));
    EXPECT_EQ(seen.icon, QMessageBox::NoIcon);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(RealBoxes, ErrorDialogHasTheErrorIconAndTheFullStop) {
    BoxSeen seen;
    CloseModalBoxWhenShown(seen);
    RunHandler([] { StrToInt("<b>7</b>"); });
    EXPECT_TRUE(seen.seen);
    EXPECT_EQ(seen.caption, "ui_tests");
    // Shown as plain text, markup and all.
    EXPECT_EQ(seen.text, "''<b>7</b>'' is not a valid integer value.");
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
}

TEST(DigitsOnly, RefusesTypedNonDigitsButNotEmptyingLengthOrPasting) {
    QLineEdit box("1");
    MakeDigitsOnly(&box);
    box.show();
    box.setFocus();
    box.end(false);
    QTest::keyClicks(&box, "a-+ .,x$");
    // The Cyrillic letter travels as the event's text, with no key code of its own.
    QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, QString::fromUtf8("Ж"), {});
    QTest::keyClicks(&box, "2");
    EXPECT_EQ(box.text(), "12");
    // The filter sets no length limit here: the fourteen digits are already beyond a 32-bit
    // integer.
    QTest::keyClicks(&box, "345678901234");
    EXPECT_EQ(box.text(), "12345678901234");
    QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.text(), "");
    QTest::keyClicks(&box, "7");
    QTest::keyClick(&box, Qt::Key_Left);
    QTest::keyClick(&box, Qt::Key_Delete);
    EXPECT_EQ(box.text(), "");

    // Pasted text passes unfiltered, so code that reads such a box must still expect text that is
    // no number.
    QApplication::clipboard()->setText("-5 x");
    QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box.text(), "-5 x");
}

TEST(Fonts, TahomaByPixelSize) {
    const QFont font = TahomaPx(21, false, true);
    EXPECT_EQ(font.pixelSize(), 21);
    EXPECT_TRUE(font.italic());
    EXPECT_FALSE(font.bold());
    EXPECT_TRUE(TahomaPx(24, true).bold());
    // QFont repeats what was asked for, whereas QFontInfo tells which font was matched, so these
    // checks need a real Tahoma file.
    if (QFile::exists("/usr/share/wine/fonts/tahoma.ttf")) {
        EXPECT_EQ(QFontInfo(TahomaPx(19)).family(), "Tahoma");
        EXPECT_TRUE(QFontInfo(TahomaPx(24, true)).bold());
    }
}

} // namespace
