// SPDX-License-Identifier: GPL-3.0-or-later
// Which display the program runs on in a Wayland session: through Xwayland
// unless the user chose.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

#include "app/DisplayPlatform.h"

namespace {

TEST(DisplayPlatformTest, WaylandSessionRunsThroughXwaylandUnlessChosen) {
    struct Case {
        std::map<std::string, std::string> variables;
        std::optional<std::string> expected;
    } const cases[] = {
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}}, "xcb"},
        // The user's own choice stands, native Wayland included.
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "wayland"}},
         std::nullopt},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", "offscreen"}},
         std::nullopt},
        // An empty choice is none.
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}, {"QT_QPA_PLATFORM", ""}}, "xcb"},
        // No Xwayland: Qt's own choice.
        {{{"WAYLAND_DISPLAY", "wayland-1"}}, std::nullopt},
        {{{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ""}}, std::nullopt},
        // An X11 session, or none.
        {{{"DISPLAY", ":0"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto variable = [&c](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        };
        std::string shown;
        for (const auto& [name, value] : c.variables)
            shown += name + "=" + value + " ";
        SCOPED_TRACE(shown);
        EXPECT_EQ(DisplayPlatformToSet(variable), c.expected);
    }
}

} // namespace
