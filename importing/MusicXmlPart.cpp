// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/MusicXmlPart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "importing/XmlStream.h"

namespace {

int StepSemitones(const std::string& step) {
    static const std::map<std::string, int> steps = {{"C", 0}, {"D", 2}, {"E", 4}, {"F", 5},
                                                     {"G", 7}, {"A", 9}, {"B", 11}};
    const auto found = steps.find(step);
    return found == steps.end() ? 0 : found->second;
}

// A whole number as std::atoi reads it (leading blanks, a sign, digits, and
// whatever follows left), refused beyond MaxTuneNumber.
int WholeNumber(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\n\v\f\r");
    if (i == std::string::npos)
        return 0;
    const bool negative = text[i] == '-';
    if (text[i] == '-' || text[i] == '+')
        ++i;
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = CheckedTuneNumber(value * 10 + (text[i] - '0'));
    return static_cast<int>(negative ? -value : value);
}

} // namespace

double MusicXmlNumber(const xmlNode* node, double otherwise) {
    const std::string text = TextOf(node);
    if (text.empty())
        return otherwise;
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == nullptr || *end != '\0')
        return otherwise;
    if (!std::isfinite(value))
        RefuseTuneNumber(text);
    return value;
}

void PartReader::Measure(const xmlNode* measure) {
    Cursor cursor;
    Marks marks;
    for (const xmlNode* item = measure->children; item != nullptr; item = item->next) {
        if (NamedNode(item, "attributes")) {
            if (const xmlNode* d = ChildNamed(item, "divisions"))
                divisions_ = std::max(MusicXmlNumber(d, 1), 1e-9);
        } else if (NamedNode(item, "backup") || NamedNode(item, "forward")) {
            const double quarters = MusicXmlNumber(ChildNamed(item, "duration")) / divisions_;
            cursor.at =
                FiniteTuneNumber(cursor.at + (NamedNode(item, "backup") ? -quarters : quarters));
        } else if (NamedNode(item, "barline")) {
            Barline(item, marks);
        } else if (NamedNode(item, "note")) {
            Note(item, cursor);
        }
    }
    marks.length = cursor.longest;
    marks_.push_back(std::move(marks));
}

void PartReader::Barline(const xmlNode* item, Marks& marks) {
    if (const xmlNode* repeat = ChildNamed(item, "repeat")) {
        if (AttributeOf(repeat, "direction") == "forward") {
            marks.repeatStart = true;
        } else {
            const std::string times = AttributeOf(repeat, "times");
            marks.repeatEnd = times.empty() ? 2 : std::max(2, WholeNumber(times));
        }
    }
    if (const xmlNode* ending = ChildNamed(item, "ending")) {
        const std::string numbers = AttributeOf(ending, "number");
        for (std::size_t i = 0; i < numbers.size();) {
            const std::size_t comma = numbers.find_first_of(", ", i);
            const int number = WholeNumber(numbers.substr(i, comma - i));
            if (number > 0 && std::find(marks.endings.begin(), marks.endings.end(), number) ==
                                  marks.endings.end())
                marks.endings.push_back(number);
            i = comma == std::string::npos ? numbers.size() : comma + 1;
        }
    }
}

SourceBar& PartReader::BarOf(SourceBars& voice) {
    while (voice.bars.size() <= marks_.size()) {
        SourceBar bar;
        bar.firstNote = voice.notes.size();
        voice.bars.push_back(bar);
    }
    return voice.bars.back();
}

void PartReader::Note(const xmlNode* item, Cursor& cursor) {
    std::string voiceName = TextOf(ChildNamed(item, "voice"));
    // A character pushed, not "1" assigned: at -O3 GCC 12 takes that
    // assignment for an overlapping copy (-Wrestrict).
    if (voiceName.empty())
        voiceName.push_back('1');
    SourceBars& voice = voices_[voiceName];
    SourceBar& bar = BarOf(voice);
    const bool chord = ChildNamed(item, "chord") != nullptr;
    const double quarters = MusicXmlNumber(ChildNamed(item, "duration")) / divisions_;
    if (ChildNamed(item, "grace") != nullptr) {
        ++bar.leftOut;
        return;
    }
    const double onset = chord ? lastOnset_[voiceName] : cursor.at;
    if (!chord) {
        lastOnset_[voiceName] = cursor.at;
        cursor.at = FiniteTuneNumber(cursor.at + quarters);
    }
    cursor.longest = std::max(cursor.longest, cursor.at);
    if (ChildNamed(item, "rest") != nullptr) {
        ++bar.rests;
        return;
    }
    if (ChildNamed(item, "unpitched") != nullptr)
        anyUnpitched_ = true;
    const xmlNode* pitch = ChildNamed(item, "pitch");
    if (pitch == nullptr)
        return;
    anyPitched_ = true;
    // A note tied from the one before goes on sounding: no new onset.
    for (const xmlNode* tie = item->children; tie != nullptr; tie = tie->next)
        if (NamedNode(tie, "tie") && AttributeOf(tie, "type") == "stop")
            return;
    const double key = CheckedTuneNumber((MusicXmlNumber(ChildNamed(pitch, "octave"), 4) + 1) * 12 +
                                         StepSemitones(TextOf(ChildNamed(pitch, "step"))) +
                                         MusicXmlNumber(ChildNamed(pitch, "alter")));
    voice.notes.push_back({onset, static_cast<int>(std::lround(key)), quarters});
    ++bar.noteCount;
}

std::map<std::string, SourceBars> PartReader::Finish(bool& unpitchedOnly) {
    for (auto& [name, voice] : voices_) {
        for (std::size_t i = 0; i < marks_.size(); ++i) {
            if (i == voice.bars.size()) {
                SourceBar bar;
                bar.firstNote = voice.notes.size();
                voice.bars.push_back(bar);
            }
            SourceBar& bar = voice.bars[i];
            bar.length = marks_[i].length;
            bar.repeatStart = marks_[i].repeatStart;
            bar.repeatEnd = marks_[i].repeatEnd;
            bar.endings = marks_[i].endings;
        }
    }
    unpitchedOnly = anyUnpitched_ && !anyPitched_;
    return std::move(voices_);
}
