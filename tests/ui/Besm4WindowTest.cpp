// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "sound/Players.h"
#include "tests/ui/AppFixture.h"
#include "ui/Besm4Window.h"
#include "ui/MainWindow.h"
#include "ui/SynthesisWindow.h"

namespace {

using Request = ToneRecorder::Request;

// Gives each test a started state in a fresh folder and a recorder in place of the sound, so what
// a press plays can be read from requests. Members are destroyed in reverse order, so folder,
// declared first, outlasts the state and the recordings.
class Besm4WindowTest : public testing::Test {
  protected:
    void SetUp() override {
        StartUp(state);
        // The factory holds the fixture, not copies of its members, so an output is made with
        // onTone as it stands at that moment and records into the vector the test reads.
        SetToneOutputFactory(
            [this] { return std::make_unique<RecordingToneOutput>(requests, onTone); });
    }
    void TearDown() override {
        // The factory points into this fixture, so it is taken away before the fixture is
        // destroyed. Windows opened through the main window's button are not locals of a test and
        // are closed here.
        SetToneOutputFactory({});
        QApplication::closeAllWindows();
    }

    WorkFolder folder;
    MelodyState state;
    std::vector<Request> requests;
    // Set by a test that has to act in the middle of a play; otherwise empty.
    std::function<void()> onTone;
};

struct ControlCase {
    const char* name;
    const char* kind;
    QRect geometry;
    const char* caption;
    int pixelSize;
    bool shown;
};

// The rows stand in the order of the members array in ControlsAreTheDesignedOnes, which is walked
// in step with them. Captions are compared exactly, so the double spaces and the space at the end
// count.
const ControlCase Besm4Controls[] = {
    {"Label1",
     "QLabel",
     {24, 8, 518, 25},
     "Мелодии, сочинённые  электронно-вычислительной ",
     21,
     true},
    {"Label2", "QLabel", {24, 47, 444, 25}, "машиной БЭСМ-4 (компьютером) в 1972 году.", 21, true},
    // The credit, then where the windows are described and where our sample
    // melodies are.
    {"Label3", "QLabel", {24, 88, 417, 25}, "Звучат в программе VarnelKompozitor", 21, true},
    {"Label4", "QLabel", {24, 119, 321, 25}, "по нотам из её таблиц.", 21, true},
    {"Label5",
     "QLabel",
     {24, 159, 482, 23},
     "Окна описаны в README.md, раздел «The windows»;",
     19,
     true},
    {"Label6", "QLabel", {24, 188, 359, 23}, "образцы мелодий — в data/README.md.", 19, true},
    {"Button1", "QPushButton", {488, 45, 249, 33}, "Button1 Исходные мелодии", 19, false},
    {"Button2", "QPushButton", {488, 102, 249, 33}, "Button2 Машинные мелодии БЭСМ-4", 19, false},
    {"Button3", "QPushButton", {472, 277, 249, 33}, "Button3 Гладкие мелодии БЭСМ-4", 19, false},
    {"MelodiiBESM4Play",
     "QPushButton",
     {104, 245, 345, 41},
     "Играть  мелодии  от БЭСМ-4 ",
     24,
     true},
};

TEST_F(Besm4WindowTest, ControlsAreTheDesignedOnes) {
    TMuzForm2BESM4 form(state);
    ASSERT_TRUE(form.isVisible()) << "the window shows itself when it is made";
    // A row added to Besm4Controls needs its member at the same place here. The comparison shows
    // that the object name and the public pointer lead to the same control.
    const QWidget* members[] = {form.Label1,  form.Label2,          form.Label3,  form.Label4,
                                form.Label5,  form.Label6,          form.Button1, form.Button2,
                                form.Button3, form.MelodiiBESM4Play};
    int row = 0;
    for (const ControlCase& c : Besm4Controls) {
        SCOPED_TRACE(c.name);
        auto* control = form.findChild<QWidget*>(c.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control, members[row++]);
        ExpectPlacedAsDesigned(control, c.kind, c.geometry);
        const QString caption = control->inherits("QLabel")
                                    ? qobject_cast<QLabel*>(control)->text()
                                    : qobject_cast<QPushButton*>(control)->text();
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(control->font().pixelSize(), c.pixelSize);
        EXPECT_FALSE(control->font().bold());
        EXPECT_FALSE(control->font().italic());
        EXPECT_EQ(control->isVisible(), c.shown);
        // The second letter of the kind tells QLabel from QPushButton. Labels and hidden buttons
        // must refuse the focus, which leaves the play button as the one control in the table that
        // takes it.
        EXPECT_EQ(control->focusPolicy() == Qt::NoFocus, !c.shown || c.kind[1] == 'L');
    }
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("VarnelMuzBESM4  V. 1.0.0"));
    EXPECT_EQ(form.frameGeometry(), QRect(137, 75, 583, 377));
    EXPECT_EQ(form.font().pixelSize(), 19);
}

// The hidden buttons reach out to x = 737 but take no room: the client area
// scrolls sideways only when the visible controls (to x = 542) do not fit.
TEST_F(Besm4WindowTest, HiddenButtonsDoNotWidenTheScrollRange) {
    TMuzForm2BESM4 form(state);
    auto* scroll = form.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // 560 is wider than the 542 the visible controls need, and 520 is narrower. The events are
    // processed after each resize so that the scroll bar has settled before it is asked.
    form.resize(560, 377);
    QApplication::processEvents();
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    form.resize(520, 377);
    QApplication::processEvents();
    EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
}

// Where the credit's files are is checked with the main window's credit.
TEST_F(Besm4WindowTest, CreditTextsFitTheirLabels) {
    TMuzForm2BESM4 form(state);
    if (form.Label3->font().family() != "Tahoma")
        GTEST_SKIP() << "the labels are measured for Tahoma";
    // The widths are those of the same labels in Besm4Controls. A text may need less than its
    // label's width, but the label itself must not have widened.
    const std::pair<const QLabel*, int> labels[] = {
        {form.Label3, 417}, {form.Label4, 321}, {form.Label5, 482}, {form.Label6, 359}};
    for (const auto& [label, width] : labels) {
        SCOPED_TRACE(label->objectName().toStdString());
        EXPECT_LE(label->sizeHint().width(), width);
        EXPECT_EQ(label->width(), width);
    }
}

TEST_F(Besm4WindowTest, KeyboardReachesOnlyThePlayButton) {
    TMuzForm2BESM4 form(state);
    form.activateWindow();
    // Qt reports no focus widget for a window that is not active, so the test waits before it
    // sends keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    // The first check comes before any Tab, so the focus must start on the play button. The later
    // ones follow five Tabs, more than the window's four buttons, so a second stop would be met.
    for (int press = 0; press < 6; ++press) {
        EXPECT_EQ(QApplication::focusWidget(), form.MelodiiBESM4Play);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    // The hidden buttons were never shown and their handlers never ran: a
    // press on the play button is the only thing that made a sound.
    EXPECT_TRUE(requests.empty());
    EXPECT_FALSE(form.Button1->isVisible());
    EXPECT_FALSE(form.Button2->isVisible());
    EXPECT_FALSE(form.Button3->isVisible());
}

// Where the separators fall with the built-in melodies of 27, 34, 45 and 45
// notes: after each melody, the fourth included.
TEST_F(Besm4WindowTest, PlayButtonPlaysTheFourMelodiesEachTimeItIsPressed) {
    TMuzForm2BESM4 form(state);
    const Request separator{10, 2000, false};
    // Counted from 0, each separator follows its melody: 27, then 27 + 1 + 34 = 62, 62 + 1 + 45 =
    // 108 and 108 + 1 + 45 = 154. That makes 151 notes and 4 separators, 155 requests for a press.
    const size_t separatorAt[] = {27, 62, 108, 154};
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        QTest::mouseClick(form.MelodiiBESM4Play, Qt::LeftButton);
        // Stops the test on a wrong count, so the indexes below stay within the vector.
        ASSERT_EQ(requests.size(), 155u * press);
        const size_t first = 155u * (press - 1);
        for (size_t at : separatorAt)
            EXPECT_EQ(requests[first + at], separator) << "request " << at;
        // Melody 1 starts with the notes 10, 12, 14 for one unit each.
        EXPECT_EQ(requests[first + 0], (Request{state.NotaFreq[10], 400, false}));
        EXPECT_EQ(requests[first + 1], (Request{state.NotaFreq[12], 400, false}));
        EXPECT_EQ(requests[first + 2], (Request{state.NotaFreq[14], 400, false}));
        // Adds up the notes alone; 89600 ms is 224 units of 400 ms, and the four separators would
        // add 8000.
        std::uint64_t noteMs = 0;
        for (size_t i = first; i < requests.size(); ++i)
            if (requests[i] != separator)
                noteMs += requests[i].durationMs;
        EXPECT_EQ(noteMs, 89600u);
        // The number is left at 4 after a play, yet the second press must begin with melody 1
        // again.
        EXPECT_EQ(state.NomerBESM4, 4);
    }
}

TEST_F(Besm4WindowTest, ReturnOnThePlayButtonPlays) {
    TMuzForm2BESM4 form(state);
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    QTest::keyClick(form.MelodiiBESM4Play, Qt::Key_Return);
    // The full count and no more: one Return starts one play.
    EXPECT_EQ(requests.size(), 155u);
}

TEST_F(Besm4WindowTest, TwoWindowsPlayEachByItself) {
    TMuzForm1 main(state);
    main.show();
    main.MelodiiBESM4->click();
    // The next click makes the global pointer name the new window, so the first is kept here.
    TMuzForm2BESM4* first = MuzForm2BESM4;
    main.MelodiiBESM4->click();
    TMuzForm2BESM4* second = MuzForm2BESM4;
    ASSERT_NE(first, second);
    EXPECT_EQ(first->frameGeometry(), second->frameGeometry());
    first->MelodiiBESM4Play->click();
    // A copy, because the second play adds to the same vector. Its half must equal this one,
    // whatever the first play left in the state.
    const std::vector<Request> once = requests;
    second->MelodiiBESM4Play->click();
    ASSERT_EQ(requests.size(), 2 * once.size());
    EXPECT_TRUE(std::equal(once.begin(), once.end(), requests.begin() + once.size()));
}

// While the melodies play, the main window takes no command: what was asked
// for meanwhile happens after the last separator.
TEST_F(Besm4WindowTest, MainWindowWaitsForThePlayToEnd) {
    TMuzForm1 main(state);
    main.show();
    main.MelodiiBESM4->click();
    TMuzForm2BESM4* besm4 = MuzForm2BESM4;
    size_t synthesisDuringPlay = 0;
    bool mainShownDuringPlay = true;
    // Called from within the play, before the click below returns. Request 5 falls in the first
    // melody, where the three commands are given; request 100 falls in the third, which covers 64
    // to 108 counted from 1, and there none of them may have taken effect.
    onTone = [&] {
        if (requests.size() == 5) {
            main.SintezMelodii->click();
            main.close();
            besm4->close();
        }
        if (requests.size() == 100) {
            synthesisDuringPlay = WindowsOf<TMuzForm3>().size();
            mainShownDuringPlay = main.isVisible() && besm4->isVisible();
        }
    };
    besm4->MelodiiBESM4Play->click();
    // The handler refers to this test's locals, while onTone belongs to the fixture and outlives
    // them.
    onTone = nullptr;
    EXPECT_EQ(requests.size(), 155u);
    EXPECT_EQ(synthesisDuringPlay, 0u);
    EXPECT_TRUE(mainShownDuringPlay);
    // The commands put off run from the event loop.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        // All three effects are awaited together, so their order does not matter. The closed
        // BESM-4 window must still exist, since it is asked again.
        return WindowsOf<TMuzForm3>().size() == 1 && !main.isVisible() && !besm4->isVisible();
    }));
    // Repeated one by one so that, if the wait runs out, the failure shows which command did not
    // happen.
    EXPECT_EQ(WindowsOf<TMuzForm3>().size(), 1u);
    EXPECT_FALSE(main.isVisible());
    EXPECT_FALSE(besm4->isVisible());
}

} // namespace
