// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/SourceLines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "texts/Language.h"

// Holds the checks and steps that turn what a file says into a SourceLine: numbers are bounded,
// names made fit to show, totals counted against a budget, and words of a score turned into jump
// marks. PlayOutBars then makes the line from the bars. It shifts the notes in place when no bar
// repeats or jumps, and otherwise lets BarPlayer copy them bar by bar in playing order, charging
// each copy to the budget. Either way onsets go from bar time to line time, and are sorted last.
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
    // Whole values below 1e15 are shown in full, so 2000000 does not become 2e+06 in the report.
    // That limit also keeps the digits well within the buffer.
    const bool whole = std::isfinite(value) && std::abs(value) < 1e15 && value == std::floor(value);
    std::snprintf(text, sizeof text, whole ? "%.0f" : "%g", value);
    RefuseTuneNumber(text);
}

} // namespace

double CheckedTuneNumber(double value) {
    // NaN compares false with everything, so the range test alone would let it through.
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

// The length of the valid UTF-8 character at text[i], 0 when none is there.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char first = byte(i);
    // Bytes 0x80 to 0xBF only continue a character, 0xC0 and 0xC1 could only begin an overlong
    // form, and from 0xF5 on none is valid: all give 0.
    const std::size_t length = first < 0x80                    ? 1
                               : first >= 0xC2 && first < 0xE0 ? 2
                               : first >= 0xE0 && first < 0xF0 ? 3
                               : first >= 0xF0 && first < 0xF5 ? 4
                                                               : 0;
    // Must come before the bytes after the first are looked at, as a name may end in the middle of
    // a character.
    if (length == 0 || i + length > text.size())
        return 0;
    for (std::size_t k = 1; k < length; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, surrogates or code points beyond U+10FFFF.
    if ((first == 0xE0 && byte(i + 1) < 0xA0) || (first == 0xED && byte(i + 1) >= 0xA0) ||
        (first == 0xF0 && byte(i + 1) < 0x90) || (first == 0xF4 && byte(i + 1) >= 0x90))
        return 0;
    return length;
}

} // namespace

std::string ShownName(const std::string& text) {
    std::string shown;
    std::size_t characters = 0;
    // Each step makes one shown character, whatever bytes it takes. A bad byte is passed alone, so
    // reading picks up again at the next one: the bytes E9 74 give "?t".
    for (std::size_t i = 0; i < text.size() && characters < MaxNameCharacters; ++characters) {
        const std::size_t length = Utf8Length(text, i);
        if (length == 0) {
            shown += '?';
            ++i;
        } else if (length == 1 && (static_cast<unsigned char>(text[i]) < 32 || text[i] == 127)) {
            shown += ' ';
            ++i;
        } else {
            shown.append(text, i, length);
            i += length;
        }
    }
    // Trimmed after the cut, so leading blanks count towards MaxNameCharacters.
    const std::size_t first = shown.find_first_not_of(' ');
    if (first == std::string::npos)
        return "";
    return shown.substr(first, shown.find_last_not_of(' ') - first + 1);
}

namespace {

// Whether made, counted on, is still within most.
bool Within(std::size_t& made, std::size_t count, std::size_t most) {
    // Added before the test: a count that lands exactly on the bound passes, and the next one is
    // refused.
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

// Segno, coda, Fine and To Coda are not looked at, since they act only after a D.C. or D.S.; a
// line with nothing else is played straight through.
bool Plain(const std::vector<SourceBar>& bars) {
    return std::none_of(bars.begin(), bars.end(), [](const SourceBar& bar) {
        return bar.repeatStart || bar.repeatEnd > 0 || !bar.endings.empty() ||
               bar.jumps.jump != BarJumps::Jump::None;
    });
}

// Every bar once, in its order: the notes stay where they are.
SourceLine PlayAsWritten(SourceBars& written) {
    SourceLine line;
    double at = 0;
    for (const SourceBar& bar : written.bars) {
        // With a first bar of 4 quarters, a note at 1.5 in the second moves to 5.5. The budget is
        // not charged, as no note is added.
        for (std::size_t n = bar.firstNote; n < bar.firstNote + bar.noteCount; ++n)
            written.notes[n].onset += at;
        line.rests += bar.rests;
        line.leftOut += bar.leftOut;
        at += bar.length;
    }
    line.notes = std::move(written.notes);
    return line;
}

bool Holds(const std::vector<int>& passes, int pass) {
    return std::find(passes.begin(), passes.end(), pass) != passes.end();
}

// Of each run of bars in endings, those of its last pass: what a jump back
// plays, as it plays no repeats.
std::vector<bool> LastEndings(const std::vector<SourceBar>& bars) {
    std::vector<bool> last(bars.size(), false);
    for (std::size_t i = 0; i < bars.size();) {
        if (bars[i].endings.empty()) {
            ++i;
            continue;
        }
        std::size_t j = i;
        int most = 0;
        // A run stops at a plain bar, or at a later bar that opens a new repeat, whose endings
        // count their own passes. For endings {1}, {2} the highest pass is 2, so only the second
        // bar is marked.
        for (; j < bars.size() && !bars[j].endings.empty() && !(j > i && bars[j].repeatStart); ++j)
            most =
                std::max(most, *std::max_element(bars[j].endings.begin(), bars[j].endings.end()));
        for (std::size_t k = i; k < j; ++k)
            last[k] = Holds(bars[k].endings, most);
        i = j;
    }
    return last;
}

// Where a D.S. at bar `from` goes back to: the nearest segno before it, else
// the first one, else the start.
std::size_t SegnoBefore(const std::vector<SourceBar>& bars, std::size_t from) {
    // Counts down from `from` itself to 0; testing before the decrement keeps the unsigned index
    // from wrapping.
    for (std::size_t i = from + 1; i-- > 0;)
        if (bars[i].jumps.segno)
            return i;
    for (std::size_t i = 0; i < bars.size(); ++i)
        if (bars[i].jumps.segno)
            return i;
    return 0;
}

// Walks the bars by index, each step playing or skipping one and naming the next. For bar 0 with
// |:, bar 1 as ending 1 with :|, bar 2 as ending 2 and a plain bar 3, the order is 0, 1, 0, 2, 3:
// bar 1 raises the pass to 2 and goes back, is then skipped, and bar 3 sets the pass to 1 again.
class BarPlayer {
  public:
    BarPlayer(const SourceBars& written, TuneBudget& budget)
        : written_(written), budget_(budget), last_(LastEndings(written.bars)) {}

    SourceLine Play() {
        const std::vector<SourceBar>& bars = written_.bars;
        std::size_t guard = 0; // no file makes the playing go on for ever
        // Skipped bars count as steps too. At the limit the playing stops and the line keeps what
        // it has so far.
        const std::size_t most = bars.size() * 32 + 32;
        for (std::size_t i = 0; i < bars.size() && guard < most; ++guard) {
            const std::optional<std::size_t> next = jumped_ ? AfterJump(i) : Repeating(i);
            if (!next)
                break;
            i = *next;
        }
        // Leaves the member emptied, so a player is good for one Play.
        return std::move(line_);
    }

  private:
    void Take(const SourceBar& bar) {
        // Charged before the copying, so that a refusal comes before the line grows.
        budget_.Notes(bar.noteCount);
        for (std::size_t n = bar.firstNote; n < bar.firstNote + bar.noteCount; ++n) {
            SourceNote note = written_.notes[n];
            note.onset += at_;
            line_.notes.push_back(note);
        }
        line_.rests += bar.rests;
        line_.leftOut += bar.leftOut;
        at_ += bar.length;
    }

    // Bar i as repeats play it; the bar that comes next.
    std::optional<std::size_t> Repeating(std::size_t i) {
        const SourceBar& bar = written_.bars[i];
        // Coming back to the section's own |: must not set the pass to 1 again, or its repeat
        // would never be used up.
        if (bar.repeatStart && !(backInSection_ && i == start_)) {
            start_ = i;
            pass_ = 1;
        }
        // Skipped whole: its repeat end and its jump do not act in this pass either.
        if (!bar.endings.empty() && !Holds(bar.endings, pass_))
            return i + 1;
        // After the last pass's ending, the next plain bar starts afresh.
        if (bar.endings.empty() && backInSection_ && i > lastEnd_) {
            backInSection_ = false;
            pass_ = 1;
        }
        Take(bar);
        // With repeatEnd 2, pass 1 goes back as pass 2, and pass 2 falls through to go on.
        if (bar.repeatEnd > 0 && pass_ < bar.repeatEnd) {
            ++pass_;
            lastEnd_ = i;
            backInSection_ = true;
            return start_;
        }
        if (bar.repeatEnd > 0) {
            // A repeat end within an ending, or before the one that last sent back, keeps the pass
            // number, so that a following ending is still matched against it. Otherwise counting
            // starts afresh. A later :| without its own |: goes back to the bar after this one.
            backInSection_ = i < lastEnd_ || !bar.endings.empty();
            if (!backInSection_)
                pass_ = 1;
            start_ = i + 1;
        }
        // Reached only when the bar's repeat has no pass left, as going back returns earlier.
        // jumped_ is never cleared, and AfterJump ignores further jumps, so one jump is made at
        // most.
        if (bar.jumps.jump != BarJumps::Jump::None) {
            jumped_ = true;
            return bar.jumps.jump == BarJumps::Jump::DaCapo ? 0 : SegnoBefore(written_.bars, i);
        }
        return i + 1;
    }

    // Bar i after the jump back: no repeats, the last endings, then Fine
    // ends the tune and To Coda goes on to the coda.
    std::optional<std::size_t> AfterJump(std::size_t i) {
        const std::vector<SourceBar>& bars = written_.bars;
        const SourceBar& bar = bars[i];
        if (!bar.endings.empty() && !last_[i])
            return i + 1;
        // Played before its marks are looked at, so the bar with Fine or To Coda is still heard.
        // To Coda without a later coda just goes on to the next bar.
        Take(bar);
        if (bar.jumps.fine)
            return std::nullopt;
        if (bar.jumps.toCoda)
            for (std::size_t k = i + 1; k < bars.size(); ++k)
                if (bars[k].jumps.coda)
                    return k;
        return i + 1;
    }

    const SourceBars& written_;
    TuneBudget& budget_;
    const std::vector<bool> last_;
    SourceLine line_;
    // The line's time at which the next bar taken starts; skipped bars do not move it.
    double at_ = 0;
    std::size_t start_ = 0;      // where a repeat goes back to
    int pass_ = 1;               // the pass through the section being played
    std::size_t lastEnd_ = 0;    // the repeat end that sent the last pass back
    bool backInSection_ = false; // playing a section again
    bool jumped_ = false;        // after D.C. or D.S.
};

// Lowers letters and makes each run of anything else one blank, with none at either end: "D.C. al
// Fine" becomes "d c al fine". The cast matters, as std::isalpha is undefined for negative values.
std::string Plainly(const std::string& words) {
    std::string plain;
    for (char c : words) {
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalpha(byte))
            plain += static_cast<char>(std::tolower(byte));
        else if (!plain.empty() && plain.back() != ' ')
            plain += ' ';
    }
    while (!plain.empty() && plain.back() == ' ')
        plain.pop_back();
    return plain;
}

bool StartsWith(const std::string& text, const std::string& start) {
    return text.compare(0, start.size(), start) == 0;
}

} // namespace

int RepeatTimes(int times, bool given, const std::vector<int>& passes) {
    if (times <= 0 || given || passes.empty())
        return times;
    // An ending for passes 1, 2 and 3 has to send back after the third, so 2 becomes 4; for pass 1
    // alone, 2 stays.
    return std::max(times, *std::max_element(passes.begin(), passes.end()) + 1);
}

bool ReadJumpWords(const std::string& words, BarJumps& bar) {
    const std::string plain = Plainly(words);
    // Jumps match by their beginning, so "D.C. al Fine" sets the jump and not fine; the marks
    // below must be the whole text. Other fields of bar stay as they are, so several calls can add
    // up on one bar.
    if (StartsWith(plain, "d c") || StartsWith(plain, "da capo")) {
        bar.jump = BarJumps::Jump::DaCapo;
        return true;
    }
    if (StartsWith(plain, "d s") || StartsWith(plain, "dal segno")) {
        bar.jump = BarJumps::Jump::DalSegno;
        return true;
    }
    if (plain == "fine") {
        bar.fine = true;
        return true;
    }
    if (plain == "to coda") {
        bar.toCoda = true;
        return true;
    }
    if (plain == "coda") {
        bar.coda = true;
        return true;
    }
    if (plain == "segno") {
        bar.segno = true;
        return true;
    }
    return false;
}

SourceLine PlayOutBars(SourceBars written, TuneBudget& budget, bool asWritten) {
    SourceLine line = asWritten || Plain(written.bars) ? PlayAsWritten(written)
                                                       : BarPlayer(written, budget).Play();
    const auto earlier = [](const SourceNote& a, const SourceNote& b) { return a.onset < b.onset; };
    // Sorting what is in order already changes nothing, and would take a
    // buffer as large as the notes.
    if (!std::is_sorted(line.notes.begin(), line.notes.end(), earlier))
        std::stable_sort(line.notes.begin(), line.notes.end(), earlier);
    return line;
}
