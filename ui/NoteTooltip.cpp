// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/NoteTooltip.h"

#include "texts/Language.h"

std::string NoteTooltip(const TimedNote& note, const CompositionReport* report) {
    // The list's order is tied to the placeholder numbers: note.note fills %2 as a number and %3
    // as a name.
    std::string text =
        TrFormat("Позиция %1: нота %2, %3, %4 Гц, %5 мс",
                 {std::to_string(note.position), std::to_string(note.note), NoteName(note.note),
                  std::to_string(note.frequencyHz), std::to_string(note.durationMs)});
    // With no report the tooltip stays one line, without a trailing line break.
    if (report != nullptr)
        text.append("\n").append(WhyText(*report, note.position));
    return text;
}
