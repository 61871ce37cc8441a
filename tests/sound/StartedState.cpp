// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/sound/StartedState.h"

#include "tests/support/TempWorkDir.h"

// Keeps the temporary folder alive as a named local until StartUp has returned.
void StartUpIn(MelodyState& state, const std::string& sourceText) {
    const TempWorkDir folder(MelodyFileBytes{.sources = sourceText});
    StartUp(state);
}
