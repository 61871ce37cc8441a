// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneRecorder.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RecordingToneOutput.h"
#include "tests/support/TempWorkDir.h"
#include "ui/SynthesisWindow.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/Playback.h"

// Source melody m: notes 1..30 in a pattern of its own, so that every melody
// plays a different tone sequence.
inline int SourceNote(int m, int p) {
    return 1 + (7 * m + 5 * p + (p * p) % 11) % 30;
}

// The program's three files in a fresh working directory, the started melody
// state, a recorder as the tone output, and the message boxes answered at
// once and written down. owner stands for the main window.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteMelodyFiles(SourceNote);
        StartUp(state);

        MessageBoxHooks hooks;
        hooks.showMessage = [this](const QString& text) { messages.push_back(text); };
        hooks.showErrorDialog = [this](const QString& text) {
            errors.push_back(ErrorDialogText(text));
        };
        SetMessageBoxHooksForTests(hooks);
        SetToneOutputFactory([this]() -> std::unique_ptr<ToneOutput> {
            return std::make_unique<RecordingToneOutput>(recorder.requests, onTone);
        });

        owner = std::make_unique<QWidget>();
        owner->setWindowTitle(QStringLiteral("owner"));
        owner->setGeometry(600, 10, 200, 100);
        owner->show();
        Activate(owner.get());
    }

    void TearDown() override {
        owner.reset();
        SetMessageBoxHooksForTests({});
        SetToneOutputFactory({});
        Settle();
    }

    // Lets queued work (the activation handler, handlers held back) run.
    static void Settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    static void Activate(QWidget* window) {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Settle();
    }

    TMuzForm3* OpenWindow() {
        auto* window = new TMuzForm3(state, owner.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        Settle();
        return window;
    }

    // Types into a box as a person would: select all, then the keys.
    static void Type(QLineEdit* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        if (text.isEmpty())
            QTest::keyClick(box, Qt::Key_Backspace);
        else
            QTest::keyClicks(box, text);
    }

    static void Click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }

    // What PlayMelod makes of melody after the tone reset.
    std::vector<ToneRecorder::Request> TonesOf(const TMelod& melody) const {
        std::vector<ToneRecorder::Request> tones;
        for (int p = 1; p <= MelodyLength; ++p)
            tones.push_back({state.NotaFreq[melody[p]], 400, false});
        return tones;
    }

    TempWorkDir dir;
    MelodyState state;
    ToneRecorder recorder;
    std::function<void()> onTone;
    std::vector<QString> messages;
    std::vector<QString> errors;
    std::unique_ptr<QWidget> owner;
};

inline QString Q(const char* utf8) {
    return QString::fromUtf8(utf8);
}
