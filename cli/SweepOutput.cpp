// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SweepOutput.h"

#include "melody_data/IntegerText.h"
#include "pianoroll/RollThumbnail.h"
#include "pianoroll/TimedMelody.h"
#include "texts/Language.h"

namespace {

std::string Count(std::uint64_t value) {
    return std::to_string(value);
}

// Elements are read from 1 to MelodyLength, and the separator goes before each note but the first,
// so none trails.
std::string Notes(const TMelod& melody, char separator) {
    std::string text;
    for (int p = 1; p <= MelodyLength; ++p)
        text.append(p > 1 ? std::string(1, separator) : "").append(IntToStr(melody[p]));
    return text;
}

// A CSV field in double quotes, a quote inside written twice.
std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (const char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + '"';
}

// The values as [first,last] pairs of consecutive numbers.
std::string ValueRanges(const std::vector<std::int32_t>& values) {
    // Each pass takes the longest run that rises by exactly one: 1, 2, 3, 5 gives [[1,3],[5,5]]. A
    // lone value is written as both ends of its pair, a repeated or smaller value starts a new
    // pair, and no values give [].
    std::string text = "[";
    for (std::size_t i = 0; i < values.size();) {
        std::size_t end = i;
        // Compared in 64 bits, since adding 1 to the largest 32-bit value would overflow.
        while (end + 1 < values.size() &&
               std::int64_t{values[end + 1]} == std::int64_t{values[end]} + 1)
            ++end;
        text += (i > 0 ? ",[" : "[") + IntToStr(values[i]) + "," + IntToStr(values[end]) + "]";
        i = end + 1;
    }
    return text + "]";
}

} // namespace

// One row for each melody in the order of the result, so the rank is just the position counted
// from 1. A result without melodies gives the header alone.
std::string SweepCsv(const SweepGrid& grid, const SweepResult& result) {
    std::string text = "rank,combinations,settings,longest_copied_run,source,start,range,lowest,"
                       "highest,steps,leaps,distinct_notes,notes\n";
    for (std::size_t k = 0; k < result.melodies.size(); ++k) {
        const SweptMelody& swept = result.melodies[k];
        const MelodyFigures& f = swept.figures;
        // The fields stand in the header's order, so a column added or moved here must change
        // there too. The notes are joined with spaces, which keeps them one field without quotes.
        text += Count(k + 1) + ',' + Count(swept.combinations) + ',' +
                Quoted(SettingsText(grid, swept)) + ',' + IntToStr(f.longestRun.length) + ',' +
                IntToStr(f.longestRun.melody) + ',' + IntToStr(f.longestRun.start) + ',' +
                std::to_string(f.Range()) + ',' + IntToStr(f.lowest) + ',' + IntToStr(f.highest) +
                ',' + ShareOfMoves(f.steps) + ',' + ShareOfMoves(f.leaps) + ',' +
                IntToStr(f.distinctNotes) + ',' + Notes(swept.melody, ' ') + '\n';
    }
    return text;
}

// The object is put together by hand, with fixed keys and values that are added without quotes or
// escaping; a text value would need both. The two totals and the stopped flag let a reader tell a
// partial sweep from a whole one.
std::string SweepJson(const SweepGrid& grid, const SweepResult& result) {
    std::string text = "{\"combinations\":" + Count(result.combinations) +
                       ",\"composed\":" + Count(result.composed) +
                       ",\"stopped\":" + (result.stopped ? "true" : "false") + ",\"melodies\":[";
    for (std::size_t k = 0; k < result.melodies.size(); ++k) {
        const SweptMelody& swept = result.melodies[k];
        const MelodyFigures& f = swept.figures;
        text += (k > 0 ? ",{" : "{");
        text += "\"rank\":" + Count(k + 1) + ",\"combinations\":" + Count(swept.combinations) +
                ",\"settings\":[";
        // Unlike the picture, which names the first run only, this lists every run of settings
        // that gave the melody.
        for (std::size_t r = 0; r < swept.runs.size(); ++r) {
            const RunSettings settings = SettingsOf(grid, swept.runs[r]);
            text += (r > 0 ? ",{" : "{");
            text += "\"order\":" + IntToStr(settings.order) +
                    ",\"minstat\":" + ValueRanges(settings.minStats) + ",\"ranks\":[";
            // Piece by piece: at -O3 GCC 12 takes "," + a number for an
            // overlapping copy (-Wrestrict).
            for (int i = 0; i < RankedStepCount; ++i)
                text.append(i > 0 ? "," : "").append(IntToStr(settings.ranks[i]));
            text += "]}";
        }
        // Closes the settings array first. The three figures of the longest run, separate columns
        // in the CSV, are nested in one object here, and the comma as separator makes the notes
        // elements of an array.
        text += "],\"longest_copied_run\":{\"source\":" + IntToStr(f.longestRun.melody) +
                ",\"start\":" + IntToStr(f.longestRun.start) +
                ",\"length\":" + IntToStr(f.longestRun.length) +
                "},\"range\":" + std::to_string(f.Range()) + ",\"lowest\":" + IntToStr(f.lowest) +
                ",\"highest\":" + IntToStr(f.highest) + ",\"steps\":" + ShareOfMoves(f.steps) +
                ",\"leaps\":" + ShareOfMoves(f.leaps) +
                ",\"distinct_notes\":" + IntToStr(f.distinctNotes) + ",\"notes\":[" +
                Notes(swept.melody, ',') + "]}";
    }
    return text + "]}\n";
}

namespace {

constexpr int PictureColumns = 4;

// "последовательность 1, MinStat 1..3, № max 1 1 1 1 1 1 1", as a new
// melody's picture names its settings.
std::string FirstSettings(const SweepGrid& grid, const SweptMelody& swept) {
    // The melody must have at least one run, as front() of an empty vector is undefined.
    const SettingsRun& run = swept.runs.front();
    // The ranks start out empty here and are filled in by the loop below, as text.
    ComposeTexts settings{IntToStr(grid.OrderOf(run.block)),
                          ValuesText(grid.minStats, run.firstMinStat, run.lastMinStat),
                          {}};
    const StepRanks ranks = grid.RanksOf(run.block);
    for (int i = 0; i < RankedStepCount; ++i)
        settings.ranks[i] = IntToStr(ranks[i]);
    std::string text = SettingsLine(settings);
    // The ellipsis tells that other runs gave the same melody but are not named.
    if (swept.runs.size() > 1)
        text += " \u2026";
    return text;
}

} // namespace

// Makes one cell for each melody in the order of the result, so a cell's number equals the rank in
// the CSV and JSON and a melody can be looked up from one to the other.
RollPicture SweepPicture(const MelodyState& state, const SweepGrid& grid,
                         const SweepResult& result) {
    std::vector<ThumbnailCell> cells;
    cells.reserve(result.melodies.size());
    for (std::size_t k = 0; k < result.melodies.size(); ++k) {
        const SweptMelody& swept = result.melodies[k];
        ThumbnailCell cell;
        cell.melody = TimedMelodyTitled(state, "", "", swept.melody);
        cell.lines = {
            Count(k + 1) + ". " + LongestRunText(swept.figures.longestRun),
            FirstSettings(grid, swept),
            TrFormat("комбинаций: %1; %2", {Count(swept.combinations), RangeText(swept.figures)})};
        cells.push_back(std::move(cell));
    }
    // Counts the combinations composed, not those planned, so the title of a stopped sweep's
    // picture states what was really done.
    const std::string title = TrFormat("Перебор настроек: разных мелодий %1, комбинаций %2",
                                       {Count(result.melodies.size()), Count(result.composed)});
    return LayOutThumbnailGrid(title, cells, PictureColumns);
}
