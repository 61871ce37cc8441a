// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdlib>

#include "importing/TuneMelody.h"

// What every importer's fuzzer checks of a tune read: each line's notes in
// order of their onsets, and a melody taken from it within the program's
// notes, or refused.
inline void CheckTune(const SourceTune& tune) {
    for (const SourceLine& line : tune.lines)
        for (std::size_t i = 1; i < line.notes.size(); ++i)
            if (line.notes[i].onset < line.notes[i - 1].onset)
                std::abort();
    ImportSettings settings;
    settings.repeat = true;
    try {
        const ImportedMelody taken = TakeMelody(tune, settings);
        for (int p = 1; p <= MelodyLength; ++p)
            if (taken.melody[p] < 1 || taken.melody[p] > NoteCount)
                std::abort();
    } catch (const ImportRefused&) {
    }
}
