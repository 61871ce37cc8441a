// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>

#include "app/DataFolder.h"

// The windows keep their rules (where they stand, which window has the
// keyboard, the owner in front) through X11, whose window managers let a
// program place its windows and hand the focus back; a Wayland compositor
// decides both itself. So in a Wayland session that offers X11 programs a
// display (Xwayland, named by DISPLAY), the program runs through it. An
// explicit QT_QPA_PLATFORM is the user's choice and stands (QT_QPA_PLATFORM=
// wayland runs it natively). Returns the platform to set, or nothing where
// Qt's own choice stands.
std::optional<std::string> DisplayPlatformToSet(const EnvironmentVariable& variable);

// Sets QT_QPA_PLATFORM as DisplayPlatformToSet says; before the application
// object exists.
void ChooseDisplayPlatform();
