// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QApplication>
#include <QString>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

// The ways a window of the program's own (the melody view, the gallery) is
// opened from the windows that open it: its shortcut or its entry of the
// context menu, from the synthesis window or the BESM-4 window.
enum class Way { Shortcut, ContextMenu };
enum class From { Synthesis, Besm4 };

struct OpenCase {
    std::string name;
    From from;
    Way way;
    friend void PrintTo(const OpenCase& c, std::ostream* out) { *out << c.name; }
};

// The four cases, named by the windows and by shortcut, its name ("CtrlL").
inline std::vector<OpenCase> OpenCases(const std::string& shortcut) {
    return {{"Synthesis" + shortcut, From::Synthesis, Way::Shortcut},
            {"SynthesisMenu", From::Synthesis, Way::ContextMenu},
            {"Besm4" + shortcut, From::Besm4, Way::Shortcut},
            {"Besm4Menu", From::Besm4, Way::ContextMenu}};
}

inline std::string OpenCaseName(const testing::TestParamInfo<OpenCase>& info) {
    return info.param.name;
}

// window is shown as a window of its own titled title, owned by owner (the
// main window), and no other visible window has its title.
inline void ExpectTheOneOwnedWindow(const QWidget* window, const QWidget* owner,
                                    const QString& title) {
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->windowTitle(), title);
    EXPECT_EQ(window->parentWidget(), owner);
    EXPECT_EQ(window->windowHandle()->transientParent(), owner->windowHandle());
    int titled = 0;
    for (const QWidget* widget : QApplication::topLevelWidgets())
        titled += widget->isVisible() && widget->windowTitle() == title;
    EXPECT_EQ(titled, 1);
}
