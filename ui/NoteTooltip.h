// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "pianoroll/TimedMelody.h"
#include "workbench/CompositionReport.h"

// The tooltip of a note in the melody view, in Russian: where it stands, its
// number, name, frequency and duration, and for a melody just composed, on a
// second line, why the composer chose it (WhyText).
std::string NoteTooltip(const TimedNote& note, const CompositionReport* report);
