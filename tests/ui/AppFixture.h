// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "tests/support/RecordingToneOutput.h"
#include "tests/support/TempWorkDir.h"
#include "ui/toolkit/MessageBoxes.h"
#include "ui/toolkit/Playback.h"

// The program's three files in a fresh working folder, made the current
// directory for the test. The source melodies climb through notes 1..25 and
// the two orders are 1..64 and 64..1, so every start-up succeeds.
inline MelodyFileBytes AppFiles(bool withInputFile) {
    MelodyFileBytes files;
    if (withInputFile) {
        std::string sources;
        for (int m = 1; m <= InputMelodyCount; ++m) {
            for (int p = 1; p <= MelodyLength; ++p)
                sources.append(" ").append(std::to_string(1 + (m + p) % 25));
            sources += "\r\n";
        }
        files.sources = sources;
    }
    std::string orders;
    for (int p = 1; p <= MelodyLength; ++p)
        orders.append(" ").append(std::to_string(p));
    orders += "\r\n";
    for (int p = MelodyLength; p >= 1; --p)
        orders.append(" ").append(std::to_string(p));
    files.orders = orders + "\r\n";
    files.list = "";
    return files;
}

class WorkFolder : public TempWorkDir {
  public:
    explicit WorkFolder(bool withInputFile = true) : TempWorkDir(AppFiles(withInputFile)) {}
};

// Every top-level widget of class T that exists now, shown or hidden.
template <class T> std::vector<T*> WindowsOf() {
    std::vector<T*> found;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = dynamic_cast<T*>(widget))
            found.push_back(window);
    return found;
}

template <class T> std::vector<T*> VisibleWindowsOf() {
    std::vector<T*> found;
    for (T* window : WindowsOf<T>())
        if (window->isVisible())
            found.push_back(window);
    return found;
}

// A control stands where it was designed: of its kind, at its place, of its
// height; a label may widen where its font needs more room, a button never.
inline void ExpectPlacedAsDesigned(const QWidget* control, const char* kind,
                                   const QRect& geometry) {
    EXPECT_TRUE(control->inherits(kind));
    EXPECT_EQ(control->pos(), geometry.topLeft());
    EXPECT_EQ(control->height(), geometry.height());
    if (kind == std::string("QPushButton")) {
        EXPECT_EQ(control->width(), geometry.width());
    } else {
        EXPECT_GE(control->width(), geometry.width());
    }
}
