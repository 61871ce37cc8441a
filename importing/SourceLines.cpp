// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/SourceLines.h"

#include <algorithm>

SourceLine PlayOutBars(const std::vector<SourceBar>& bars) {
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
        for (SourceNote note : bar.notes) {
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
    std::stable_sort(line.notes.begin(), line.notes.end(),
                     [](const SourceNote& a, const SourceNote& b) { return a.onset < b.onset; });
    return line;
}
