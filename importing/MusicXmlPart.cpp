// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/MusicXmlPart.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "importing/XmlStream.h"

namespace {

// Turns the measures of one part into notes and bars for each of its voices. A measure's children
// are walked in document order with a cursor counting quarters from the bar's start; notes go to
// the voice they name, while repeats, endings, jumps and the length go into one set of marks a
// measure. A voice gains bars only when a note element names it, so it may lag behind the marks
// until the finish fills the gap and copies the marks onto every voice. Measures must come in
// score order, since the divisions, an open ending and the bar count carry over, and finishing,
// which empties the voices, comes last.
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
    // Checked at each digit, so a long run of digits is refused before the sum can overflow.
    // "-12x" stops at the x and gives -12.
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
    // The text must be a number to its last character: "2x" gives the fallback, not 2.
    if (end == nullptr || *end != '\0')
        return otherwise;
    // strtod takes "inf", "nan" and "1e999" whole, so they get this far and must be stopped before
    // they spoil the positions.
    if (!std::isfinite(value))
        RefuseTuneNumber(text);
    return value;
}

void PartReader::Measure(const xmlNode* measure) {
    Cursor cursor;
    Marks marks;
    // An ending goes on over the bars between its start and its stop.
    marks.endings = openEnding_;
    for (const xmlNode* item = measure->children; item != nullptr; item = item->next) {
        if (NamedNode(item, "attributes")) {
            // Durations are counted in parts of a quarter: with divisions 4, a duration of 6 is
            // 1.5 quarters. The value holds for later measures until given again, and the floor
            // keeps the division from meeting zero or a negative number.
            if (const xmlNode* d = ChildNamed(item, "divisions"))
                divisions_ = std::max(MusicXmlNumber(d, 1), 1e-9);
        } else if (NamedNode(item, "backup") || NamedNode(item, "forward")) {
            // A backup lets a second voice be written from an earlier place: after 4 quarters of
            // notes, a backup of 4 quarters puts the cursor at 0 again.
            const double quarters = MusicXmlNumber(ChildNamed(item, "duration")) / divisions_;
            cursor.at =
                FiniteTuneNumber(cursor.at + (NamedNode(item, "backup") ? -quarters : quarters));
        } else if (NamedNode(item, "barline")) {
            Barline(item, marks);
        } else if (NamedNode(item, "direction") || NamedNode(item, "sound")) {
            Direction(item, marks);
        } else if (NamedNode(item, "note")) {
            Note(item, cursor);
        }
    }
    // The farthest point reached at a note, not where the cursor ended, which a backup may have
    // moved back.
    marks.length = cursor.longest;
    // Worked out only after all the children, as the ending may stand in a later barline than the
    // repeat.
    marks.repeatEnd = RepeatTimes(marks.repeatEnd, marks.timesGiven, marks.endings);
    partBars_.Bars();
    // Pushed last: while a measure is being read, the size of marks_ is its index, which BarOf
    // relies on.
    marks_.push_back(std::move(marks));
}

void PartReader::Barline(const xmlNode* item, Marks& marks) {
    if (const xmlNode* repeat = ChildNamed(item, "repeat")) {
        if (AttributeOf(repeat, "direction") == "forward") {
            marks.repeatStart = true;
        } else {
            const std::string times = AttributeOf(repeat, "times");
            marks.timesGiven = !times.empty();
            // Without a times attribute the repeat is played twice, and a smaller number is raised
            // to 2; timesGiven keeps the two cases apart for RepeatTimes.
            marks.repeatEnd = times.empty() ? 2 : std::max(2, WholeNumber(times));
        }
    }
    if (const xmlNode* ending = ChildNamed(item, "ending")) {
        const std::string numbers = AttributeOf(ending, "number");
        std::vector<int> passes;
        for (std::size_t i = 0; i < numbers.size();) {
            // Commas and blanks both separate: "1, 2" is cut into "1", "" and "2", and the empty
            // piece reads as 0 and is dropped. On the last piece comma is npos, and substr cuts
            // the count to what is left.
            const std::size_t comma = numbers.find_first_of(", ", i);
            const int number = WholeNumber(numbers.substr(i, comma - i));
            if (number > 0 && std::find(passes.begin(), passes.end(), number) == passes.end())
                passes.push_back(number);
            i = comma == std::string::npos ? numbers.size() : comma + 1;
        }
        // A stop or discontinue may leave its numbers to the start.
        if (!passes.empty())
            marks.endings = passes;
        // A stop clears only what later bars inherit; the bar it stands in keeps its endings.
        if (AttributeOf(ending, "type") == "start")
            openEnding_ = marks.endings;
        else
            openEnding_.clear();
    }
}

namespace {

// The jumps a <sound> element plays; false when it names none.
bool SoundJumps(const xmlNode* sound, BarJumps& bar) {
    bool any = false;
    const auto has = [&](const char* name) {
        const bool set = !AttributeOf(sound, name).empty();
        any = any || set;
        return set;
    };
    if (has("dacapo") && AttributeOf(sound, "dacapo") == "yes")
        bar.jump = BarJumps::Jump::DaCapo;
    // Tested after dacapo, so it wins when both are given.
    if (has("dalsegno"))
        bar.jump = BarJumps::Jump::DalSegno;
    // has() must stay on the left: with the flag first, a flag already set would skip the call and
    // its effect on the result.
    bar.segno = has("segno") || bar.segno;
    bar.coda = has("coda") || bar.coda;
    bar.toCoda = has("tocoda") || bar.toCoda;
    bar.fine = has("fine") || bar.fine;
    return any;
}

} // namespace

// A direction's <sound> plays its jumps; words alone ("D.C. al Fine",
// "To Coda") and a segno sign play theirs when it has none.
void PartReader::Direction(const xmlNode* item, Marks& marks) {
    if (NamedNode(item, "sound")) {
        SoundJumps(item, marks.jumps);
        return;
    }
    // A sound that gives only a tempo, say, names no jump, and the words below are then read.
    if (const xmlNode* sound = ChildNamed(item, "sound"))
        if (SoundJumps(sound, marks.jumps))
            return;
    // The segno sign is one place; a coda sign marks both To Coda and the
    // coda, so only its words or its sound tell which.
    for (const xmlNode* type = item->children; type != nullptr; type = type->next) {
        if (!NamedNode(type, "direction-type"))
            continue;
        if (const xmlNode* words = ChildNamed(type, "words"))
            ReadJumpWords(TextOf(words), marks.jumps);
        if (ChildNamed(type, "segno") != nullptr)
            marks.jumps.segno = true;
    }
}

PartReader::Voice& PartReader::VoiceNamed(const std::string& name) {
    // Consecutive notes mostly share a voice, so the map is searched only when the name changes.
    // The pointer stays good as voices are added, because a std::map does not move its elements.
    if (last_ == nullptr || name != lastName_) {
        const auto [at, made] = voices_.try_emplace(name);
        if (made)
            budget_.Lines();
        last_ = &at->second;
        lastName_ = name;
    }
    return *last_;
}

SourceBar& PartReader::BarOf(Voice& voice) {
    // A voice first met in the third measure (two marks stored) gets bars 0 and 1 empty, then bar
    // 2. Each starts at the voice's present note count, so the empty ones cover no notes.
    while (voice.bars.size() <= marks_.size()) {
        partBars_.Bars();
        SourceBar bar;
        bar.firstNote = voice.notes;
        voice.bars.push_back(bar);
    }
    return voice.bars.back();
}

constexpr std::size_t NotesABlock = 1 << 16;

void PartReader::AddNote(Voice& voice, const SourceNote& note) {
    budget_.Notes();
    if (voice.blocks.empty() || voice.blocks.back().size() == NotesABlock) {
        voice.blocks.emplace_back();
        // The full size is reserved at once, so a block is mapped once and never regrows.
        voice.blocks.back().reserve(NotesABlock);
    }
    voice.blocks.back().push_back(note);
    ++voice.notes;
}

namespace {

// The children of a note that its reading looks at: the first of each name,
// as ChildNamed finds it, in one pass.
struct NoteChildren {
    const xmlNode* voice = nullptr;
    const xmlNode* chord = nullptr;
    const xmlNode* duration = nullptr;
    const xmlNode* grace = nullptr;
    const xmlNode* rest = nullptr;
    const xmlNode* unpitched = nullptr;
    const xmlNode* pitch = nullptr;
    bool tiedFromBefore = false; // a tie that stops here
};

NoteChildren ChildrenOf(const xmlNode* note) {
    NoteChildren found;
    // Only the first child of a name is kept; later ones are ignored.
    const auto take = [](const xmlNode*& slot, const xmlNode* child) {
        if (slot == nullptr)
            slot = child;
    };
    for (const xmlNode* child = note->children; child != nullptr; child = child->next) {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        const std::string_view name(reinterpret_cast<const char*>(child->name));
        if (name == "voice")
            take(found.voice, child);
        else if (name == "chord")
            take(found.chord, child);
        else if (name == "duration")
            take(found.duration, child);
        else if (name == "grace")
            take(found.grace, child);
        else if (name == "rest")
            take(found.rest, child);
        else if (name == "unpitched")
            take(found.unpitched, child);
        else if (name == "pitch")
            take(found.pitch, child);
        else if (name == "tie" && AttributeOf(child, "type") == "stop")
            found.tiedFromBefore = true;
    }
    return found;
}

} // namespace

void PartReader::Note(const xmlNode* item, Cursor& cursor) {
    const NoteChildren note = ChildrenOf(item);
    std::string voiceName = TextOf(note.voice);
    // A character pushed, not "1" assigned: at -O3 GCC 12 takes that
    // assignment for an overlapping copy (-Wrestrict).
    if (voiceName.empty())
        voiceName.push_back('1');
    Voice& voice = VoiceNamed(voiceName);
    // Found before any early return, so even a grace note or a tied note makes the voice and its
    // bar exist.
    SourceBar& bar = BarOf(voice);
    const double quarters = MusicXmlNumber(note.duration) / divisions_;
    // Left before the cursor moves: a grace note takes no time in the bar.
    if (note.grace != nullptr) {
        ++bar.leftOut;
        return;
    }
    // A chord's further notes start with its first, which has already moved the cursor. After a
    // quarter at 1 the cursor is at 2, but the next chord note is placed at 1 and moves nothing.
    const double onset = note.chord != nullptr ? voice.lastOnset : cursor.at;
    if (note.chord == nullptr) {
        voice.lastOnset = cursor.at;
        cursor.at = FiniteTuneNumber(cursor.at + quarters);
    }
    cursor.longest = std::max(cursor.longest, cursor.at);
    if (note.rest != nullptr) {
        // Rests are always counted, but stored among the notes only when the reading asks for
        // them; only then do they enter noteCount.
        ++bar.rests;
        if (reading_.rests) {
            AddNote(voice, SourceNote::Rest(onset, quarters));
            ++bar.noteCount;
        }
        return;
    }
    if (note.unpitched != nullptr)
        anyUnpitched_ = true;
    if (note.pitch == nullptr)
        return;
    anyPitched_ = true;
    // A note tied from the one before goes on sounding: no new onset.
    if (note.tiedFromBefore)
        return;
    const xmlNode* pitch = note.pitch;
    // The key is a MIDI number: F sharp in octave 4 is (4 + 1) * 12 + 5 + 1 = 66. A missing octave
    // counts as 4, a missing alter as 0. The sum is checked before it is rounded to an int, and a
    // quarter tone such as 60.5 rounds up to 61.
    const double key = CheckedTuneNumber((MusicXmlNumber(ChildNamed(pitch, "octave"), 4) + 1) * 12 +
                                         StepSemitones(TextOf(ChildNamed(pitch, "step"))) +
                                         MusicXmlNumber(ChildNamed(pitch, "alter")));
    AddNote(voice, {onset, static_cast<int>(std::lround(key)), quarters});
    ++bar.noteCount;
}

std::map<std::string, SourceBars> PartReader::Finish(bool& unpitchedOnly) {
    std::map<std::string, SourceBars> voices;
    for (auto& [name, voice] : voices_) {
        SourceBars& bars = voices[name];
        bars.notes.reserve(voice.notes);
        for (NoteBlock& block : voice.blocks) {
            bars.notes.insert(bars.notes.end(), block.begin(), block.end());
            // Swapping with an empty block gives its pages back at once; clear() would keep them.
            NoteBlock().swap(block);
        }
        bars.bars = std::move(voice.bars);
        for (std::size_t i = 0; i < marks_.size(); ++i) {
            // A voice silent in the last measures has fewer bars than there are marks. The missing
            // ones are added empty, starting at the end of its notes.
            if (i == bars.bars.size()) {
                partBars_.Bars();
                SourceBar bar;
                bar.firstNote = bars.notes.size();
                bars.bars.push_back(bar);
            }
            SourceBar& bar = bars.bars[i];
            bar.length = marks_[i].length;
            bar.repeatStart = marks_[i].repeatStart;
            bar.repeatEnd = marks_[i].repeatEnd;
            bar.endings = marks_[i].endings;
            bar.jumps = marks_[i].jumps;
        }
    }
    voices_.clear();
    // It pointed into the map just cleared.
    last_ = nullptr;
    // A part with rests alone has neither flag set and is not called unpitched.
    unpitchedOnly = anyUnpitched_ && !anyPitched_;
    return voices;
}
