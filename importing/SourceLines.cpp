// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/SourceLines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "texts/Language.h"

void RefuseTuneNumber(const std::string& value, long long bound) {
    throw ImportRefused(TrFormat("число %1 вне пределов ±%2, в которых читаются числа файла",
                                 {value, std::to_string(bound)}));
}

long long CheckedTuneNumber(long long value) {
    if (value < -MaxTuneNumber || value > MaxTuneNumber)
        RefuseTuneNumber(std::to_string(value));
    return value;
}

namespace {

[[noreturn]] void RefuseDouble(double value) {
    char text[32];
    const bool whole = std::isfinite(value) && std::abs(value) < 1e15 && value == std::floor(value);
    std::snprintf(text, sizeof text, whole ? "%.0f" : "%g", value);
    RefuseTuneNumber(text);
}

} // namespace

double CheckedTuneNumber(double value) {
    if (!std::isfinite(value) || std::abs(value) > static_cast<double>(MaxTuneNumber))
        RefuseDouble(value);
    return value;
}

double FiniteTuneNumber(double value) {
    if (!std::isfinite(value))
        RefuseDouble(value);
    return value;
}

namespace {

// Whether made, counted on, is still within most.
bool Within(std::size_t& made, std::size_t count, std::size_t most) {
    made += count;
    return made <= most;
}

} // namespace

void TuneBudget::Notes(std::size_t count) {
    if (!Within(notes_, count, MaxTuneNotes))
        throw ImportRefused(
            TrFormat("в файле больше %1 нот, больше не читается", {std::to_string(MaxTuneNotes)}));
}

void TuneBudget::Bars(std::size_t count) {
    if (!Within(bars_, count, MaxTuneBars))
        throw ImportRefused(TrFormat("в файле больше %1 тактов, больше не читается",
                                     {std::to_string(MaxTuneBars)}));
}

void TuneBudget::Lines(std::size_t count) {
    if (!Within(lines_, count, MaxTuneLines))
        throw ImportRefused(TrFormat("в файле больше %1 линий, больше не читается",
                                     {std::to_string(MaxTuneLines)}));
}

namespace {

bool Plain(const std::vector<SourceBar>& bars) {
    return std::none_of(bars.begin(), bars.end(), [](const SourceBar& bar) {
        return bar.repeatStart || bar.repeatEnd > 0 || !bar.endings.empty();
    });
}

// Every bar once, in its order: the notes stay where they are.
SourceLine PlayAsWritten(SourceBars& written) {
    SourceLine line;
    double at = 0;
    for (const SourceBar& bar : written.bars) {
        for (std::size_t n = bar.firstNote; n < bar.firstNote + bar.noteCount; ++n)
            written.notes[n].onset += at;
        line.rests += bar.rests;
        line.leftOut += bar.leftOut;
        at += bar.length;
    }
    line.notes = std::move(written.notes);
    return line;
}

SourceLine PlayRepeats(const SourceBars& written, TuneBudget& budget) {
    const std::vector<SourceBar>& bars = written.bars;
    SourceLine line;
    double at = 0;
    std::size_t start = 0;      // where a repeat goes back to
    int pass = 1;               // the pass through the section being played
    std::size_t lastEnd = 0;    // the repeat end that sent the last pass back
    bool backInSection = false; // playing a section again
    std::size_t guard = 0;      // no file makes the playing go on for ever
    const std::size_t most = bars.size() * 16 + 16;
    for (std::size_t i = 0; i < bars.size() && guard < most; ++guard) {
        const SourceBar& bar = bars[i];
        if (bar.repeatStart && !(backInSection && i == start)) {
            start = i;
            pass = 1;
        }
        const bool played = bar.endings.empty() || std::find(bar.endings.begin(), bar.endings.end(),
                                                             pass) != bar.endings.end();
        if (!played) {
            ++i;
            continue;
        }
        // After the last pass's ending, the next plain bar starts afresh.
        if (bar.endings.empty() && backInSection && i > lastEnd) {
            backInSection = false;
            pass = 1;
        }
        budget.Notes(bar.noteCount);
        for (std::size_t n = bar.firstNote; n < bar.firstNote + bar.noteCount; ++n) {
            SourceNote note = written.notes[n];
            note.onset += at;
            line.notes.push_back(note);
        }
        line.rests += bar.rests;
        line.leftOut += bar.leftOut;
        at += bar.length;
        if (bar.repeatEnd > 0 && pass < bar.repeatEnd) {
            ++pass;
            lastEnd = i;
            backInSection = true;
            i = start;
            continue;
        }
        if (bar.repeatEnd > 0) {
            backInSection = i < lastEnd || !bar.endings.empty();
            if (!backInSection)
                pass = 1;
            start = i + 1;
        }
        ++i;
    }
    return line;
}

} // namespace

SourceLine PlayOutBars(SourceBars written, TuneBudget& budget) {
    SourceLine line = Plain(written.bars) ? PlayAsWritten(written) : PlayRepeats(written, budget);
    const auto earlier = [](const SourceNote& a, const SourceNote& b) { return a.onset < b.onset; };
    // Sorting what is in order already changes nothing, and would take a
    // buffer as large as the notes.
    if (!std::is_sorted(line.notes.begin(), line.notes.end(), earlier))
        std::stable_sort(line.notes.begin(), line.notes.end(), earlier);
    return line;
}
