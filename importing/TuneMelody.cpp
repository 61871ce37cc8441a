// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/TuneMelody.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "texts/Language.h"

namespace {

constexpr int KeyOffset = 56;
constexpr double SameOnset = 1e-6; // quarters

bool Chosen(const SourceLine& line, const LineChoice& choice) {
    if (choice.track && line.track != *choice.track)
        return false;
    if (choice.channel && line.channel != *choice.channel)
        return false;
    if (choice.part && line.part != *choice.part)
        return false;
    if (choice.voice && line.voice != *choice.voice)
        return false;
    return !line.percussion || choice.channel || choice.voice;
}

std::string Lines(const SourceTune& tune) {
    std::string text;
    for (const SourceLine& line : tune.lines)
        text += (text.empty() ? "" : "; ") + LineLabel(tune, line) + " (" +
                std::to_string(line.notes.size()) + ")";
    return text;
}

// No line was chosen by name, and every line with notes is percussion, which
// is taken only when named: the file has no tune to take on its own.
bool OnlyPercussion(const SourceTune& tune, const LineChoice& choice) {
    if (choice.track || choice.channel || choice.part || choice.voice)
        return false;
    bool any = false;
    for (const SourceLine& line : tune.lines) {
        if (line.notes.empty())
            continue;
        if (!line.percussion)
            return false;
        any = true;
    }
    return any;
}

} // namespace

std::string LineLabel(const SourceTune& tune, const SourceLine& line) {
    std::string label;
    if (tune.format == "MIDI")
        label = TrFormat("дорожка %1, канал %2",
                         {std::to_string(line.track), std::to_string(line.channel)});
    else if (tune.format == "MusicXML")
        label = TrFormat("партия %1, голос %2", {line.part, line.voice});
    else
        label = TrFormat("голос %1", {line.voice});
    return line.percussion ? label + Tr(", ударные") : label;
}

ImportedMelody TakeMelody(const SourceTune& tune, const ImportSettings& settings) {
    const SourceLine* best = nullptr;
    int lineCount = 0;
    for (const SourceLine& line : tune.lines) {
        lineCount += line.notes.empty() ? 0 : 1;
        if (line.notes.empty() || !Chosen(line, settings.line))
            continue;
        if (best == nullptr || line.notes.size() > best->notes.size())
            best = &line;
    }
    if (best == nullptr && OnlyPercussion(tune, settings.line))
        throw ImportRefused(TrFormat("в файле только ударные: %1; линию ударных берут "
                                     "--channel и --voice",
                                     {Lines(tune)}));
    if (best == nullptr)
        throw ImportRefused(
            tune.lines.empty()
                ? Tr("в файле нет ни одной ноты")
                // clang-format off
                                : TrFormat("ни одна линия с нотами не подходит к выбору; линии файла: %1",
                           // clang-format on
                           {Lines(tune)}));

    ImportedMelody taken;
    // The line's own fields, not its notes, which may be millions.
    taken.line.track = best->track;
    taken.line.channel = best->channel;
    taken.line.part = best->part;
    taken.line.voice = best->voice;
    taken.line.percussion = best->percussion;
    taken.line.rests = best->rests;
    taken.line.leftOut = best->leftOut;
    taken.lineCount = lineCount;
    taken.notesRead = static_cast<int>(best->notes.size());
    taken.rests = best->rests;
    taken.leftOut = best->leftOut;
    // One position an onset: the highest note that starts there.
    std::vector<int> keys;
    double onset = 0;
    for (const SourceNote& note : best->notes) {
        if (!keys.empty() && std::abs(note.onset - onset) < SameOnset) {
            keys.back() = std::max(keys.back(), note.key);
            ++taken.dropped;
            continue;
        }
        keys.push_back(note.key);
        onset = note.onset;
    }
    taken.onsets = static_cast<int>(keys.size());

    taken.first = settings.from;
    if (settings.from < 1 || settings.from > taken.onsets)
        throw ImportRefused(
            TrFormat("в линии %1 нот, первой не может быть нота %2",
                     {std::to_string(taken.onsets), std::to_string(settings.from)}));
    const int available = taken.onsets - settings.from + 1;
    if (available < MelodyLength && !settings.repeat)
        // clang-format off
        throw ImportRefused(TrFormat("от ноты %1 в линии только %2 нот из 64; --repeat повторит их с ноты %1 до 64",
                     // clang-format on
                     {std::to_string(settings.from), std::to_string(available)}));
    taken.repeated = available < MelodyLength;
    for (int p = 1; p <= MelodyLength; ++p)
        taken.melody[p] =
            keys[static_cast<std::size_t>(settings.from - 1 + (p - 1) % available)] - KeyOffset;

    const auto [low, high] = std::minmax_element(taken.melody.begin() + 1, taken.melody.end());
    const int width = *high - *low;
    if (width > NoteCount - 1)
        // clang-format off
        throw ImportRefused(TrFormat("мелодия шире нот программы 1..60: от самой низкой ноты до самой высокой %1 полутонов, а можно не больше 59",
                                     // clang-format on
                                     {std::to_string(width)}));
    // The octave moves that put [low, high] into [1, 60], the smallest first.
    std::optional<int> shift;
    for (int octaves = 0; octaves <= 20 && !shift; ++octaves)
        for (int sign : {-1, 1}) {
            const int k = sign * octaves * 12;
            if (!shift && *low + k >= 1 && *high + k <= NoteCount)
                shift = k;
        }
    if (!shift)
        throw ImportRefused(
            TrFormat("ни один сдвиг на целые октавы не помещает ноты %1..%2 в 1..60",
                     {std::to_string(*low), std::to_string(*high)}));
    taken.transposition = *shift;
    for (int p = 1; p <= MelodyLength; ++p)
        taken.melody[p] += *shift;
    return taken;
}
