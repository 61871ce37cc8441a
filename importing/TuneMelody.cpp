// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/TuneMelody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "texts/Language.h"

namespace {

// Turns a read tune into 64 note numbers: gathers the lines that may be taken, scores them, takes
// the best of those that fit the options, reads its positions, then cuts or repeats them to length
// and moves them by octaves into range. Each stage relies on the refusals of the one before, so
// their order matters. A note number is the MIDI key less this offset: key 60 becomes 4.
constexpr int KeyOffset = 56;

// An option not given fits every line. Percussion needs the channel or the voice named: a track or
// part alone does not bring it in.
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
        text +=
            (text.empty() ? "" : "; ") + LineLabel(tune, line) + " (" +
            std::to_string(std::count_if(line.notes.begin(), line.notes.end(),
                                         [](const SourceNote& note) { return !note.IsRest(); })) +
            ")";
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

// A format other than MIDI and MusicXML is labelled by its voice alone.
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

namespace {

bool Named(const LineChoice& choice) {
    return choice.track || choice.channel || choice.part || choice.voice;
}

// Fields are copied one by one so that the notes, which may be very many, are not copied with
// them.
LineCandidate CandidateOf(const SourceLine& line, const LineFigures& figures) {
    LineCandidate candidate;
    candidate.line.track = line.track;
    candidate.line.channel = line.channel;
    candidate.line.part = line.part;
    candidate.line.voice = line.voice;
    candidate.line.name = line.name;
    candidate.line.instrument = line.instrument;
    candidate.line.percussion = line.percussion;
    candidate.notes = figures.notes;
    candidate.low = figures.low;
    candidate.high = figures.high;
    candidate.chordShare = figures.chordShare;
    return candidate;
}

bool HasNotes(const SourceLine& line) {
    return std::any_of(line.notes.begin(), line.notes.end(),
                       [](const SourceNote& note) { return !note.IsRest(); });
}

} // namespace

// Works in two passes over the notes: PositionsOf without rests to compare lines, then again on
// the winner with the caller's setting. Either a full melody is returned or ImportRefused is
// thrown.
ImportedMelody TakeMelody(const SourceTune& tune, const ImportSettings& settings) {
    ImportedMelody taken;
    // Each line that may be taken: its place among the tune's lines, figures.
    std::vector<std::size_t> lineOf;
    std::vector<LineFigures> figures;
    std::vector<bool> fits;
    int lineCount = 0;
    for (std::size_t l = 0; l < tune.lines.size(); ++l) {
        const SourceLine& line = tune.lines[l];
        if (!HasNotes(line))
            continue;
        // Counted before percussion is passed over, so this may exceed the number of candidates.
        ++lineCount;
        const bool chosen = Chosen(line, settings.line);
        // A pitched line that does not fit the options stays a candidate for the report, but
        // cannot win.
        if (line.percussion && !chosen)
            continue;
        // lineOf, fits, figures and taken.candidates run in parallel: one index c means the same
        // line in all four.
        lineOf.push_back(l);
        fits.push_back(chosen);
    }
    // One line is taken without a look at it: a tune of millions of notes
    // is gone through once.
    for (std::size_t c = 0; c < lineOf.size(); ++c) {
        const SourceLine& line = tune.lines[lineOf[c]];
        // A lone line keeps zero figures, so its score is a constant: pitch -2 * 8 and narrow -10
        // make -26. With no rival it wins all the same.
        figures.push_back(lineOf.size() > 1 ? FiguresOf(line, PositionsOf(line, false))
                                            : LineFigures{});
        taken.candidates.push_back(CandidateOf(line, figures.back()));
        taken.candidates.back().named = fits[c] && Named(settings.line);
    }
    double densest = 0;
    int most = 0;
    for (std::size_t c = 0; c < figures.size(); ++c)
        if (fits[c]) {
            // The scales come from the fitting lines alone, so options that narrow the choice also
            // change the scores.
            densest = std::max(densest, figures[c].density);
            most = std::max(most, figures[c].positions);
        }
    const SourceLine* best = nullptr;
    for (std::size_t c = 0; c < figures.size(); ++c) {
        const LineScore score = ScoreOf(figures[c], densest, most);
        LineCandidate& candidate = taken.candidates[c];
        candidate.score = score.total;
        candidate.parts = score.parts;
        // The strict comparison keeps the first of equal lines. The null test comes first because
        // taken.taken starts at 0, which may be a line that does not fit.
        if (fits[c] && (best == nullptr || score.total > taken.candidates[taken.taken].score)) {
            best = &tune.lines[lineOf[c]];
            taken.taken = c;
        }
    }
    taken.byChoice = Named(settings.line);
    // Tested before the general refusal, which would otherwise hide the more exact reason.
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

    // The line's own fields, not its notes, which may be millions.
    taken.line = taken.candidates[taken.taken].line;
    // CandidateOf leaves these two out, so they are filled from the line itself.
    taken.line.rests = best->rests;
    taken.line.leftOut = best->leftOut;
    taken.lineCount = lineCount;
    taken.rests = best->rests;
    taken.leftOut = best->leftOut;
    const LinePositions positions = PositionsOf(*best, settings.reading.rests);
    taken.notesRead = positions.notes;
    taken.dropped = positions.dropped;
    const std::vector<int>& keys = positions.keys;
    // With rests read, silent positions count here too.
    taken.onsets = static_cast<int>(keys.size());

    taken.first = settings.from;
    // Also ensures that available is at least 1, which the remainder below divides by.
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
    std::vector<int> sounding; // the positions' notes that sound
    std::array<bool, MelodyLength + 1> silent{};
    for (int p = 1; p <= MelodyLength; ++p) {
        // Past the end it starts again at `from`, not at the line's first note: with 12 positions
        // and from 3, available is 10, p 10 takes keys[11] and p 11 takes keys[2] again.
        const int key = keys[static_cast<std::size_t>(settings.from - 1 + (p - 1) % available)];
        silent[p] = key == SourceNote::RestKey;
        taken.melody[p] = silent[p] ? SilentNote : key - KeyOffset;
        if (!silent[p])
            sounding.push_back(taken.melody[p]);
    }
    // The lowest and highest below are dereferenced, which needs at least one sounding note.
    if (sounding.empty())
        throw ImportRefused(Tr("в 64 позициях мелодии нет ни одной звучащей ноты"));

    const auto [low, high] = std::minmax_element(sounding.begin(), sounding.end());
    const int width = *high - *low;
    if (width > NoteCount - 1)
        // clang-format off
        throw ImportRefused(TrFormat("мелодия шире нот программы 1..60: от самой низкой ноты до самой высокой %1 полутонов, а можно не больше 59",
                                     // clang-format on
                                     {std::to_string(width)}));
    // The octave moves that put [low, high] into [1, 60], the smallest first.
    std::optional<int> shift;
    // The shifts that fit form one unbroken range, so if 0 is not among them they all lie on one
    // side, and trying down before up decides nothing. Notes -16..8 fail at 0 and 12, then 24
    // gives 8..32.
    for (int octaves = 0; octaves <= 20 && !shift; ++octaves)
        for (int sign : {-1, 1}) {
            const int k = sign * octaves * 12;
            if (!shift && *low + k >= 1 && *high + k <= NoteCount)
                shift = k;
        }
    // A narrow enough tune can still fail: notes 6..61 need a move of -5 to -1, and no whole
    // octave lies there.
    if (!shift)
        throw ImportRefused(
            TrFormat("ни один сдвиг на целые октавы не помещает ноты %1..%2 в 1..60",
                     {std::to_string(*low), std::to_string(*high)}));
    taken.transposition = *shift;
    // Silent positions stay as they are: SilentNote is 61, and moved down an octave it would
    // become the sounding note 49.
    for (int p = 1; p <= MelodyLength; ++p)
        if (!silent[p])
            taken.melody[p] += *shift;
    return taken;
}
