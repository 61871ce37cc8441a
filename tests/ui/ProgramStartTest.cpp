// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <fstream>

#include "app/ProgramStart.h"
#include "melody_data/RuntimeError.h"
#include "tests/ui/AppFixture.h"
#include "ui/MainWindow.h"

namespace {

// Builds the box without showing it, so no one has to answer it.
TEST(ProgramStartTest, StartUpErrorBoxIsTheRuntimeErrorReport) {
    const auto box = MakeStartUpErrorBox();
    EXPECT_EQ(box->windowTitle(), "Error");
    EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
    EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    EXPECT_EQ(box->buttons().size(), 1);
    EXPECT_EQ(box->text(), QString::fromStdString(RuntimeErrorReport()));
    // The address is eight upper-case hexadecimal digits, as in "Runtime error 217 at 0045A3F2",
    // and nothing may follow it.
    EXPECT_TRUE(
        QRegularExpression("^Runtime error 217 at [0-9A-F]{8}$").match(box->text()).hasMatch())
        << box->text().toStdString();
}

// Waits for the modal box, notes what it shows and presses its OK button.
struct SeenBox {
    QString title;
    QString text;
    // Taken while the box is up; after the run the main window would be gone in either case.
    bool mainWindowExisted = false;
};

// Call it before the run, which doesn't return until the box is answered. It looks every 10 ms,
// and `seen` must outlive the run.
void AnswerBoxWhenItShows(SeenBox& seen) {
    auto* poll = new QTimer(QCoreApplication::instance());
    QObject::connect(poll, &QTimer::timeout, [poll, &seen] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr)
            return;
        // The timer is in the middle of its own signal here, so it may only be deleted later, once
        // control is back in the event loop.
        poll->deleteLater();
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.mainWindowExisted = !WindowsOf<TMuzForm1>().empty();
        box->button(QMessageBox::Ok)->click();
    });
    poll->start(10);
}

TEST(ProgramStartTest, WithoutTheSourceFileTheBoxShowsAndTheExitCodeIs217) {
    WorkFolder folder(false);
    MelodyState state;
    SeenBox seen;
    AnswerBoxWhenItShows(seen);
    testing::internal::CaptureStderr();
    const int code = RunVarnelKompozitor(state);
    const std::string stderrText = testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 217);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, QString::fromStdString(RuntimeErrorReport()));
    EXPECT_FALSE(seen.mainWindowExisted);
    EXPECT_TRUE(WindowsOf<TMuzForm1>().empty());
    // The cause, which the box leaves out, is on stderr in one line of its
    // own (Qt may add notes of its own around it).
    const std::string line = "varnelkompozitor: Muz72IN.TXT: The specified file was not found\n";
    const std::string program = QApplication::applicationName().toStdString();
    // Puts the application's current name in place of the one before the first colon, since the
    // test program may have another name.
    const std::string expected = program + line.substr(line.find(':'));
    EXPECT_NE(stderrText.find(expected), std::string::npos) << stderrText;
}

TEST(ProgramStartTest, AWrongTokenInTheSourceFileAlsoEndsWith217) {
    WorkFolder folder;
    {
        // The inner block closes the stream, so the text is in the file before the run reads it.
        std::ofstream in(InputFileName, std::ios::trunc);
        in << "1 2 3 x 5\n";
    }
    MelodyState state;
    SeenBox seen;
    AnswerBoxWhenItShows(seen);
    testing::internal::CaptureStderr();
    const int code = RunVarnelKompozitor(state);
    // The text isn't needed, but the capture has to be ended: gtest allows only one for stderr at
    // a time.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(code, 217);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_FALSE(seen.mainWindowExisted);
}

// A good start: the state is ready when the main window first shows, and
// "Выход" ends the run with 0.
TEST(ProgramStartTest, StartsWithTheMainWindowOnAPreparedState) {
    WorkFolder folder;
    MelodyState state;
    bool sawMainWindow = false;
    // This and the other starting values differ from those expected below, so a timer that never
    // fired can't pass.
    std::int32_t firstSourceNote = -1;
    std::uint16_t frequency13 = 0;
    std::int32_t firstBesm4Note = -1;
    // Set before the run, it fires once the event loop turns, and copies the values while the
    // program is still up.
    QTimer::singleShot(0, [&] {
        const auto shown = VisibleWindowsOf<TMuzForm1>();
        sawMainWindow = shown.size() == 1 && shown[0] == MuzForm1;
        firstSourceNote = state.InputMelod[1][1];
        frequency13 = state.NotaFreq[13];
        firstBesm4Note = state.BESM4Nota[1][1];
        if (sawMainWindow)
            shown[0]->ExitVarnelKompozitor->click();
    });
    // Ends a run in which nobody pressed the exit button after 10 seconds; its code 99 then fails
    // the check for 0.
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(RunVarnelKompozitor(state), 0);
    EXPECT_TRUE(sawMainWindow);
    // Comes to 3 for the first note of the first melody.
    EXPECT_EQ(firstSourceNote, 1 + (1 + 1) % 25);
    EXPECT_EQ(frequency13, 440);
    EXPECT_EQ(firstBesm4Note, 10);
    // The windows went with the run.
    EXPECT_TRUE(WindowsOf<TMuzForm1>().empty());
}

} // namespace
