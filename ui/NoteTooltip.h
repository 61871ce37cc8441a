#pragma once

#include <string>

#include "CompositionReport.h"
#include "ShownMelody.h"

// The tooltip of a note in the melody view, in Russian: where it stands, its
// number, name, frequency and duration, and for a melody just composed, on a
// second line, why the composer chose it (WhyText).
std::string NoteTooltip(const ShownNote& note, const CompositionReport* report);
