#include "NoteTooltip.h"

std::string NoteTooltip(const ShownNote& note, const CompositionReport* report) {
    std::string text = "Позиция " + std::to_string(note.position) + ": нота " +
                       std::to_string(note.note) + ", " + NoteName(note.note) + ", " +
                       std::to_string(note.frequencyHz) + " Гц, " +
                       std::to_string(note.durationMs) + " мс";
    if (report != nullptr)
        text += "\n" + WhyText(*report, note.position);
    return text;
}
