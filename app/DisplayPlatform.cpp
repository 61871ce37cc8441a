// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayPlatform.h"

#include <cstdlib>

namespace {

// Settles Qt's platform from three environment variables, then writes the result into the
// process's own environment; a variable that is set but empty counts as unset.
bool IsSet(const EnvironmentVariable& variable, const char* name) {
    const char* value = variable(name);
    return value != nullptr && *value != '\0';
}

} // namespace

std::optional<std::string> DisplayPlatformToSet(const EnvironmentVariable& variable) {
    // With WAYLAND_DISPLAY=wayland-0, DISPLAY=:0 and no QT_QPA_PLATFORM, this falls through to
    // "xcb".
    if (IsSet(variable, "QT_QPA_PLATFORM") || !IsSet(variable, "WAYLAND_DISPLAY") ||
        !IsSet(variable, "DISPLAY"))
        return std::nullopt;
    return "xcb";
}

void ChooseDisplayPlatform() {
    // The final 1 makes setenv overwrite: QT_QPA_PLATFORM may exist but be empty here, and 0 would
    // leave it empty.
    if (const std::optional<std::string> platform =
            DisplayPlatformToSet([](const char* name) { return std::getenv(name); }))
        setenv("QT_QPA_PLATFORM", platform->c_str(), 1);
}
