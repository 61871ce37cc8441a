// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

#include "tests/ui/AppFixture.h"
#include "ui/Besm4Window.h"
#include "ui/MainWindow.h"
#include "ui/SynthesisWindow.h"

namespace {

// The checkout this test was built from.
QString SourceRoot() {
    // This source lies in tests/ui, so the root is two levels up. The path is fixed at compile
    // time: the checkout must still be in its place when the tests run.
    return QFileInfo(QString::fromUtf8(__FILE__)).absoluteDir().filePath("../..");
}

// GoogleTest makes a new fixture object for each test, so folder and state are new every time and
// StartUp has run on the state before a test builds its windows from it.
class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override { StartUp(state); }
    // The forms are locals of the test bodies, so they and the windows they own are gone by now;
    // this closes any other window still open.
    void TearDown() override { QApplication::closeAllWindows(); }

    // Declared before state, so it is made first and destroyed last.
    WorkFolder folder;
    MelodyState state;
};

// name, kind, designed place, caption, font px, bold, shown
struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* caption;
    int pixelSize;
    bool bold;
    // False for Label1 alone: it must exist with its place, caption and font, yet not be visible.
    bool shown;
};

// The rows stand in the same order as the members array in ControlsAreTheDesignedOnes, which is
// read by a running index. A row added here needs its member added there at the same position, or
// the index runs past the array.
const ControlCase MainWindowControls[] = {
    {"Label9", "QLabel", {139, 16, 265, 33}, "VarnelKompozitor", 27, true, true},
    {"Label1", "QLabel", {24, 24, 53, 23}, "Макет", 19, false, false},
    {"MelodiiBESM4",
     "QPushButton",
     {81, 93, 379, 41},
     "Готовые мелодии от БЭСМ-4 ...",
     24,
     false,
     true},
    {"SintezMelodii", "QPushButton", {81, 160, 379, 41}, "Синтез мелодий ...", 24, false, true},
    {"ExitVarnelKompozitor", "QPushButton", {224, 224, 105, 41}, "Выход", 24, false, true},
    // The credit: where the windows are described, where our sample melodies
    // are and how the melody view opens.
    {"Label5",
     "QLabel",
     {8, 291, 518, 23},
     "Окна — в README.md, раздел «The windows»; образцы —",
     19,
     false,
     true},
    {"Label6",
     "QLabel",
     {8, 320, 538, 23},
     "в data/README.md; нотная лента — Ctrl+L в окнах мелодий.",
     19,
     false,
     true},
};

// Whatever is not a label is taken to be a button and the cast is not checked, so the control
// table may hold only these two kinds.
QString Caption(const QWidget* control) {
    if (auto* label = qobject_cast<const QLabel*>(control))
        return label->text();
    return qobject_cast<const QAbstractButton*>(control)->text();
}

TEST_F(MainWindowTest, ControlsAreTheDesignedOnes) {
    TMuzForm1 form(state);
    form.show();
    const QWidget* members[] = {
        form.Label9, form.Label1, form.MelodiiBESM4, form.SintezMelodii, form.ExitVarnelKompozitor,
        form.Label5, form.Label6};
    int row = 0;
    for (const ControlCase& c : MainWindowControls) {
        SCOPED_TRACE(c.name);
        auto* control = form.findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        // The widget found by name and the public member must be the same object, since other
        // tests reach the controls through the members.
        EXPECT_EQ(control, members[row++]);
        ExpectPlacedAsDesigned(control, c.kind, c.geometry);
        EXPECT_EQ(Caption(control), QString::fromUtf8(c.caption));
        EXPECT_EQ(control->font().pixelSize(), c.pixelSize);
        EXPECT_EQ(control->font().bold(), c.bold);
        EXPECT_FALSE(control->font().italic());
        EXPECT_EQ(control->isVisible(), c.shown);
    }
}

TEST_F(MainWindowTest, WindowSitsAtTheTopLeftWithItsCaptionAndFont) {
    TMuzForm1 form(state);
    form.show();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("VarnelKompozitor  V. 1.0.1"));
    // Off screen there is no frame: the outer size is the client size.
    EXPECT_EQ(form.frameGeometry(), QRect(0, 0, 570, 405));
    EXPECT_EQ(form.font().pixelSize(), 19);
    EXPECT_FALSE(form.font().bold());
    // Code that reaches the main window through the global must get this instance.
    EXPECT_EQ(MuzForm1, &form);
}

// The client area scrolls when it is made smaller than the controls need, and
// only then. The sizes are client sizes; the last one leaves the credit's
// right end and the foot of the second line outside.
TEST_F(MainWindowTest, ClientAreaScrollsOnlyWhenTooSmall) {
    struct SizeCase {
        QSize client;
        bool horizontal;
        bool vertical;
    };
    // Label6 ends at 8 + 538 = 546 across and 320 + 23 = 343 down, so 547 by 344 just holds
    // everything. In the two cases with one bar the other direction has room for the bar itself:
    // 405 is 62 more than 343, so a horizontal bar does not bring on a vertical one.
    const SizeCase cases[] = {
        {{570, 405}, false, false}, {{547, 344}, false, false}, {{500, 405}, true, false},
        {{570, 300}, false, true},  {{400, 250}, true, true},
    };
    TMuzForm1 form(state);
    form.show();
    auto* scroll = form.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.width() << "x" << c.client.height());
        form.resize(c.client);
        // The layout after a resize is partly done by posted events; without this the bars could
        // still show the state of the size before.
        QApplication::processEvents();
        EXPECT_EQ(scroll->horizontalScrollBar()->isVisible(), c.horizontal);
        EXPECT_EQ(scroll->verticalScrollBar()->isVisible(), c.vertical);
    }
}

TEST_F(MainWindowTest, CreditTextsFitTheirLabels) {
    TMuzForm1 form(state);
    if (form.Label5->font().family() != "Tahoma")
        GTEST_SKIP() << "the labels are measured for Tahoma";
    // sizeHint is the room the text needs, width the room the label has. The first pair shows that
    // nothing is cut off, the second that the labels kept their designed widths, the same numbers
    // as in the table.
    EXPECT_LE(form.Label5->sizeHint().width(), 518);
    EXPECT_LE(form.Label6->sizeHint().width(), 538);
    EXPECT_EQ(form.Label5->width(), 518);
    EXPECT_EQ(form.Label6->width(), 538);
}

// The files that a credit names exist in the checkout, and a section it names
// in «» is a heading of the README named before it.
void ExpectCreditPointsAtTheCheckout(const QString& credit) {
    const QDir checkout(SourceRoot());
    // Group 1 is the file's path; group 2, the section in «», is there only if it directly follows
    // the file. In the main window's credit "README.md, раздел «The windows»" gives both, while
    // "data/README.md;" gives the file alone, hence two files and one section below.
    const QRegularExpression file(
        QStringLiteral(R"(([A-Za-z_/]+\.md)(?:, (?:в )?разделе? «([^»]+)»)?)"));
    int files = 0;
    int sections = 0;
    for (const QRegularExpressionMatch& match : file.globalMatch(credit)) {
        ++files;
        const QString name = match.captured(1);
        QFile document(checkout.filePath(name));
        // A failed ASSERT leaves only this function, so the caller still goes on to the next
        // credit. It also requires the function to return void.
        ASSERT_TRUE(document.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString text = QString::fromUtf8(document.readAll());
        if (match.hasCaptured(2)) {
            ++sections;
            // The line breaks on both sides make this a whole second-level heading: a longer
            // heading that begins with the same words, or the words in running text, do not count.
            const QString heading = "\n## " + match.captured(2) + "\n";
            EXPECT_TRUE(text.contains(heading))
                << name.toStdString() << " has no section " << match.captured(2).toStdString();
        }
    }
    EXPECT_EQ(files, 2) << credit.toStdString();
    EXPECT_EQ(sections, 1) << credit.toStdString();
    EXPECT_TRUE(credit.contains(QStringLiteral("«The windows»")));
    EXPECT_TRUE(credit.contains(QStringLiteral("data/README.md")));
    EXPECT_FALSE(credit.contains("http"));
}

TEST_F(MainWindowTest, CreditsOfBothWindowsPointAtTheWindowsSectionAndTheSampleNotes) {
    TMuzForm1 main(state);
    TMuzForm2BESM4 besm4(state);
    // The sentence runs on from one label to the next: in the main window Label5 ends with
    // "образцы —" and Label6 goes on with the file's name.
    const QString credits[] = {main.Label5->text() + " " + main.Label6->text(),
                               besm4.Label5->text() + " " + besm4.Label6->text()};
    for (const QString& credit : credits) {
        SCOPED_TRACE(credit.toStdString());
        ExpectCreditPointsAtTheCheckout(credit);
    }
}

TEST_F(MainWindowTest, TabGoesThroughTheThreeButtonsOnly) {
    TMuzForm1 form(state);
    form.show();
    form.activateWindow();
    // Without an active window there is no focus widget to compare or to send the key to.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The first two buttons come again at the end to show that Tab goes back to the start after
    // the third and stops nowhere between.
    const QWidget* expected[] = {form.MelodiiBESM4, form.SintezMelodii, form.ExitVarnelKompozitor,
                                 form.MelodiiBESM4, form.SintezMelodii};
    for (const QWidget* button : expected) {
        EXPECT_EQ(QApplication::focusWidget(), button);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // Asked apart from visibility: a hidden label would drop out of the Tab order even if its
    // policy let it take the focus.
    EXPECT_EQ(form.Label1->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(form.Label1->isVisible());
    EXPECT_EQ(form.Label1->palette().color(QPalette::WindowText),
              form.palette().color(QPalette::WindowText));
    EXPECT_EQ(form.Label1->palette().color(QPalette::Window),
              form.palette().color(QPalette::Window));
}

TEST_F(MainWindowTest, EachCommandMakesANewOwnedWindowAtItsPlace) {
    TMuzForm1 form(state);
    form.show();
    // The earlier windows are still alive, being owned by the form, so no address can be used
    // twice and a failed insert means that an old window was handed out again.
    std::set<QWidget*> seen;
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(form.MelodiiBESM4, Qt::LeftButton);
        QTest::mouseClick(form.SintezMelodii, Qt::LeftButton);
        // After press n there must be n visible windows of each kind: a new one neither replaces
        // nor hides those before it.
        EXPECT_EQ(VisibleWindowsOf<TMuzForm2BESM4>().size(), static_cast<size_t>(press));
        EXPECT_EQ(VisibleWindowsOf<TMuzForm3>().size(), static_cast<size_t>(press));
        ASSERT_NE(MuzForm2BESM4, nullptr);
        ASSERT_NE(MuzForm3, nullptr);
        for (QWidget* window :
             {static_cast<QWidget*>(MuzForm2BESM4), static_cast<QWidget*>(MuzForm3)}) {
            EXPECT_TRUE(seen.insert(window).second) << "a new instance every time";
            EXPECT_TRUE(window->isVisible());
            // The window has a parent, which destroys it in the end, and is still a window of its
            // own rather than a part of the form's area. The transient parent tells the window
            // system the same relation.
            EXPECT_EQ(window->parentWidget(), &form);
            EXPECT_TRUE(window->isWindow());
            EXPECT_EQ(window->windowHandle()->transientParent(), form.windowHandle());
        }
        EXPECT_EQ(MuzForm2BESM4->frameGeometry(), QRect(137, 75, 583, 377));
        // Only the corner is checked here; the outer size of this window is checked in LayoutTest.
        EXPECT_EQ(MuzForm3->frameGeometry().topLeft(), QPoint(69, 38));
    }
}

TEST_F(MainWindowTest, AClosedWindowStaysHiddenAndTheNextOneStartsFresh) {
    TMuzForm1 form(state);
    form.show();
    form.SintezMelodii->click();
    TMuzForm3* first = MuzForm3;
    // Both values differ from the "1" that a fresh window shows, so a reused window would give
    // itself away below.
    first->NomerMelInputE->setText("7");
    first->MinStatE->setText("30");
    ASSERT_TRUE(first->close());
    form.MelodiiBESM4->click();
    TMuzForm2BESM4* firstBesm4 = MuzForm2BESM4;
    ASSERT_TRUE(firstBesm4->close());
    QApplication::processEvents();

    form.SintezMelodii->click();
    form.MelodiiBESM4->click();
    QApplication::processEvents();
    EXPECT_NE(MuzForm3, first);
    EXPECT_NE(MuzForm2BESM4, firstBesm4);
    EXPECT_EQ(MuzForm3->NomerMelInputE->text(), "1");
    EXPECT_EQ(MuzForm3->MinStatE->text(), "1");
    EXPECT_TRUE(MuzForm3->isVisible());
    EXPECT_TRUE(MuzForm2BESM4->isVisible());
    // The closed ones still exist, hidden, and nothing shows them again.
    EXPECT_EQ(WindowsOf<TMuzForm3>().size(), 2u);
    EXPECT_EQ(WindowsOf<TMuzForm2BESM4>().size(), 2u);
    EXPECT_TRUE(first->isHidden());
    EXPECT_TRUE(firstBesm4->isHidden());
    EXPECT_EQ(first->NomerMelInputE->text(), "7");
}

// What ends the event loop, with windows of both kinds open. A loop that does
// not end is stopped after a while with 99.
struct EndCase {
    // Also the end of the test's name, so it must be unique and made of letters and digits,
    // without spaces.
    const char* what;
    std::function<void(TMuzForm1&)> end;
    // GoogleTest finds this by argument lookup and prints the case by name instead of as raw
    // bytes.
    friend void PrintTo(const EndCase& c, std::ostream* out) { *out << c.what; }
};

// MainWindowTest already brings testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second one.
class EndOfProgramTest : public MainWindowTest, public testing::WithParamInterface<EndCase> {};

TEST_P(EndOfProgramTest, EndsTheLoopWithZeroWhateverIsOpen) {
    TMuzForm1 form(state);
    form.show();
    form.MelodiiBESM4->click();
    form.SintezMelodii->click();
    form.MelodiiBESM4->click();
    // Runs once the loop has started: an exit asked for before exec would have no effect on it.
    QTimer::singleShot(0, &form, [&form] { GetParam().end(form); });
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(form.isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Ends, EndOfProgramTest,
    testing::Values(EndCase{"ExitButton",
                            [](TMuzForm1& form) {
                                QTest::mouseClick(form.ExitVarnelKompozitor, Qt::LeftButton);
                            }},
                    EndCase{"ExitByKeyboard",
                            [](TMuzForm1& form) {
                                form.ExitVarnelKompozitor->setFocus();
                                // A button is clicked when Space is released; keyClick sends both
                                // the press and the release.
                                QTest::keyClick(form.ExitVarnelKompozitor, Qt::Key_Space);
                            }},
                    EndCase{"MainWindowClosed", [](TMuzForm1& form) { form.close(); }}),
    [](const testing::TestParamInfo<EndCase>& info) { return std::string(info.param.what); });

TEST_F(MainWindowTest, ClosingTheOtherWindowsDoesNotEndTheProgram) {
    TMuzForm1 form(state);
    form.show();
    form.MelodiiBESM4->click();
    form.SintezMelodii->click();
    // A quit the closes asked for, at once or put off, would come before the
    // exit posted after them.
    QTimer::singleShot(0, [] {
        MuzForm2BESM4->close();
        MuzForm3->close();
        QTimer::singleShot(0, [] { QCoreApplication::exit(42); });
    });
    // A quit caused by the closes would return 0, so 42 shows that the loop was still running when
    // the later exit came.
    EXPECT_EQ(QApplication::exec(), 42);
    EXPECT_TRUE(form.isVisible());
}

} // namespace
