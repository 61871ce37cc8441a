// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include "sound/PlaybackStop.h"
#include "tests/ui/StoppableOutput.h"
#include "tests/ui/WindowFixture.h"
#include "ui/MainWindow.h"
#include "ui/toolkit/Playback.h"

namespace {

class EscapeStopsPlay : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        SetToneOutputFactory([this]() -> std::unique_ptr<ToneOutput> {
            return std::make_unique<StoppableOutput>(recorder, onTone);
        });
    }
};

TEST_F(EscapeStopsPlay, EscapeEndsTheHandlerAndOtherKeysAreDeliveredAfter) {
    TMuzForm3* window = OpenWindow();
    QWindow* handle = window->windowHandle();
    ASSERT_NE(handle, nullptr);
    int tones = 0;
    QString textDuringPlay;
    onTone = [&] {
        if (++tones != 3)
            return;
        // Keys typed while the melody plays: a digit, then Escape. (The
        // click has given the button the focus.)
        window->NomerMelOutputE->setFocus();
        QTest::keyClick(handle, Qt::Key_End);
        QTest::keyClick(handle, Qt::Key_7);
        textDuringPlay = window->NomerMelOutputE->text();
        QTest::keyClick(handle, Qt::Key_Escape);
    };
    Click(window->InputMelodPlay);
    onTone = nullptr;
    // The handler returned after the third tone, not after 64.
    EXPECT_EQ(recorder.requests.size(), 3u);
    EXPECT_FALSE(ProgramHeld());
    EXPECT_EQ(textDuringPlay, "1");
    Settle();
    EXPECT_EQ(window->NomerMelOutputE->text(), "17");

    // The stop is not kept for the next play.
    recorder.requests.clear();
    Click(window->InputMelodPlay);
    EXPECT_EQ(recorder.requests.size(), 64u);
}

TEST_F(EscapeStopsPlay, EscapeWhileNothingPlaysStopsNothingLater) {
    TMuzForm3* window = OpenWindow();
    QTest::keyClick(window->windowHandle(), Qt::Key_Escape);
    Settle();
    Click(window->InputMelodPlay);
    EXPECT_EQ(recorder.requests.size(), 64u);
}

// Closing the main window while a melody plays ends the melody and then
// the program (the main window closes); closing another window of ours waits
// for the melody's end.
TEST_F(EscapeStopsPlay, ClosingTheMainWindowStopsTheMelodyAndClosingOthersWaits) {
    struct Case {
        const char* closed;
        std::size_t tonesPlayed;
    };
    for (const Case& c : {Case{"main", 3}, Case{"synthesis", 64}}) {
        SCOPED_TRACE(c.closed);
        recorder.requests.clear();
        TMuzForm1 main(state);
        main.show();
        main.SintezMelodii->click();
        TMuzForm3* synthesis = MuzForm3;
        ASSERT_NE(synthesis, nullptr);
        Settle();
        bool shownWhenAsked = false;
        int tones = 0;
        onTone = [&] {
            if (++tones != 3)
                return;
            QWidget* window = std::string(c.closed) == "main" ? static_cast<QWidget*>(&main)
                                                              : static_cast<QWidget*>(synthesis);
            window->close();
            shownWhenAsked = window->isVisible();
        };
        Click(synthesis->InputMelodPlay);
        onTone = nullptr;
        EXPECT_EQ(recorder.requests.size(), c.tonesPlayed);
        EXPECT_TRUE(shownWhenAsked) << "the close took effect while the melody played";
        EXPECT_FALSE(ProgramHeld());
        Settle();
        if (std::string(c.closed) == "main")
            EXPECT_FALSE(main.isVisible());
        else
            EXPECT_FALSE(synthesis->isVisible());
        delete synthesis;
    }
}

} // namespace
