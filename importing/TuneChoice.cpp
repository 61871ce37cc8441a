// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/TuneChoice.h"

#include "melody_data/MuzTypeUnit.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <utility>

namespace {

constexpr double SameOnset = 1e-6; // quarters
// A note still sounds over a later onset only when it goes on for more than
// a thirty-second after it: the small overlaps of a tune played legato keep
// their notes.
constexpr double StillSounding = 0.125;
// A note held longer than four bars of 4/4 is a drone or a note whose end
// the file lost (a MIDI note never ended lasts to its track's end): it
// hides nothing under it.
constexpr double LongestHeld = 16;

// The weights of the choice of the tune, in one place. Each factor is
// counted on a scale of its own, then weighed:
// - name: +1 when the line's name or instrument says tune, -1 when it says
//   accompaniment (NameSays);
// - chords: the share of the line's onsets where two notes or more begin;
// - pitch: the positions' mean MIDI key above middle C (60), in octaves,
//   within -2..2: a tune sits above its accompaniment;
// - density: the line's positions a quarter, as a share of the densest line's;
// - notes: the line's positions as a share of the line with most;
// - narrow: 1 when the positions span fewer than 5 semitones (a drone, a
//   repeated chord note).
struct Weight {
    const char* factor;
    double weight;
};
constexpr Weight Weights[] = {
    {"name", 30}, {"chords", -40}, {"pitch", 8}, {"density", 12}, {"notes", 6}, {"narrow", -10},
};
constexpr int NarrowSemitones = 5;

double WeightOf(const std::string& factor) {
    for (const Weight& w : Weights)
        if (factor == w.factor)
            return w.weight;
    return 0;
}

// ASCII and Cyrillic capitals made small, every other character kept; words
// are split by anything that is neither a letter nor a digit.
std::string Folded(const std::string& text) {
    std::string folded = " ";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
        if (c == 0xD0 && next >= 0x90 && next <= 0x9F) { // А..П
            folded += '\xD0';
            folded += static_cast<char>(next + 0x20);
            ++i;
        } else if (c == 0xD0 && next >= 0xA0 && next <= 0xAF) { // Р..Я
            folded += '\xD1';
            folded += static_cast<char>(next - 0x20);
            ++i;
        } else if (c == 0xD0 && next == 0x81) { // Ё
            folded += "\xD1\x91";
            ++i;
        } else if (c >= 0x80 || std::isalnum(c)) {
            folded += static_cast<char>(std::tolower(c));
        } else if (folded.back() != ' ') {
            folded += ' ';
        }
    }
    if (folded.back() != ' ')
        folded += ' ';
    return folded;
}

// Whether folded holds the phrase from a word's start: to its word's end, or
// as the start of a word when the phrase ends in '*'.
bool HoldsPhrase(const std::string& folded, std::string phrase) {
    const bool stem = !phrase.empty() && phrase.back() == '*';
    if (stem)
        phrase.pop_back();
    return folded.find(" " + phrase + (stem ? "" : " ")) != std::string::npos;
}

const char* const TuneWords[] = {
    "melod*",    "lead",      "vocal*", "voice",  "vox",        "sing*",    "soprano*",
    "tune",      "solo",      "theme",  "flute*", "flauto",     "violin i", "violin 1",
    "vln i",     "vl i",      "vn i",   "rh",     "right hand", "right",    "treble",
    "мелод*",    "вокал*",    "голос",  "пение",  "сопрано",    "флейт*",   "скрипка i",
    "скрипка 1", "скрипки i", "соло",   "тема",   "правая*",    "напев",
};
const char* const AccompanimentWords[] = {
    "accomp*", "chord*",  "bass*",    "left hand", "lh",     "left",     "pad",
    "harmony", "backing", "rhythm",   "drum*",     "perc*",  "аккомп*",  "аккорд*",
    "бас*",    "левая*",  "гармони*", "ритм*",     "ударн*", "барабан*",
};

} // namespace

int NameSays(const std::string& name) {
    const std::string folded = Folded(name);
    for (const char* word : TuneWords)
        if (HoldsPhrase(folded, word))
            return 1;
    for (const char* word : AccompanimentWords)
        if (HoldsPhrase(folded, word))
            return -1;
    return 0;
}

namespace {

// The commonest distance between consecutive onsets, in 48ths of a quarter.
double CommonestStep(const std::vector<double>& onsets) {
    std::map<long long, int> counts;
    for (std::size_t i = 1; i < onsets.size(); ++i) {
        const long long step = std::llround((onsets[i] - onsets[i - 1]) * 48);
        if (step > 0)
            ++counts[step];
    }
    long long commonest = 48;
    int most = 0;
    for (const auto& [step, count] : counts)
        if (count > most) {
            most = count;
            commonest = step;
        }
    return static_cast<double>(commonest) / 48;
}

} // namespace

LinePositions PositionsOf(const SourceLine& line, bool rests) {
    LinePositions taken;
    // The notes taken that may still sound: each higher than those under it
    // and ending before them, so that the top is the highest still sounding
    // once those ended are let go. A note taken is as high as any held, so
    // it makes those that end no later than it of no account: at most one a
    // key is held.
    struct Held {
        int key;
        double end;
    };
    std::vector<Held> held;
    struct Place {
        double onset;
        double length; // of a silence
        int key;       // SourceNote::RestKey for a silence
    };
    std::vector<Place> places;
    std::vector<double> onsets; // of the sounding places
    const std::vector<SourceNote>& notes = line.notes;
    double end = 0;
    double first = 0;
    bool any = false;
    for (std::size_t i = 0; i < notes.size();) {
        if (notes[i].IsRest()) {
            if (rests)
                places.push_back({notes[i].onset, notes[i].length, SourceNote::RestKey});
            ++i;
            continue;
        }
        // The notes that begin at this onset.
        const double onset = notes[i].onset;
        int highest = notes[i].key;
        double length = notes[i].length;
        int count = 0;
        std::size_t j = i;
        // The first is always taken, so that an onset that compares with
        // nothing (a length gone infinite in a broken file) still moves on.
        for (; j < notes.size() && (j == i || std::abs(notes[j].onset - onset) < SameOnset); ++j) {
            if (notes[j].IsRest())
                continue;
            ++count;
            if (notes[j].key > highest || count == 1) {
                highest = notes[j].key;
                length = notes[j].length;
            }
            end = std::max(end, notes[j].onset + notes[j].length);
        }
        i = j;
        if (!any)
            first = onset;
        any = true;
        taken.notes += count;
        ++taken.allOnsets;
        taken.chordOnsets += count > 1 ? 1 : 0;
        taken.dropped += count - 1;
        while (!held.empty() && held.back().end <= onset + StillSounding)
            held.pop_back();
        if (!held.empty() && held.back().key > highest) {
            ++taken.dropped; // an inner voice under a held note
            continue;
        }
        if (length <= LongestHeld) {
            while (!held.empty() && held.back().end <= onset + length)
                held.pop_back();
            if (held.empty() || held.back().key < highest)
                held.push_back({highest, onset + length});
        }
        // Without rests the positions are the keys alone, in their order.
        if (!rests) {
            taken.keys.push_back(highest);
            continue;
        }
        places.push_back({onset, 0, highest});
        onsets.push_back(onset);
    }
    taken.span = any ? end - first : 0;
    if (!rests)
        return taken;
    const double step = CommonestStep(onsets);
    std::stable_sort(places.begin(), places.end(),
                     [](const Place& a, const Place& b) { return a.onset < b.onset; });
    for (const Place& place : places) {
        if (place.key != SourceNote::RestKey) {
            taken.keys.push_back(place.key);
            continue;
        }
        const long long silent = std::max(1LL, std::llround(place.length / step));
        // A silence longer than a melody is as long as a melody, and no line
        // has more positions than a tune may have notes.
        for (long long k = 0;
             k < std::min<long long>(silent, MelodyLength) && taken.keys.size() < MaxTuneNotes; ++k)
            taken.keys.push_back(SourceNote::RestKey);
    }
    return taken;
}

LineFigures FiguresOf(const SourceLine& line, const LinePositions& positions) {
    LineFigures figures;
    figures.notes = positions.notes;
    figures.named = NameSays(line.name);
    if (figures.named == 0)
        figures.named = NameSays(line.instrument);
    double sum = 0;
    bool any = false;
    for (int key : positions.keys) {
        if (key == SourceNote::RestKey)
            continue;
        ++figures.positions;
        sum += key;
        figures.low = any ? std::min(figures.low, key) : key;
        figures.high = any ? std::max(figures.high, key) : key;
        any = true;
    }
    if (figures.positions > 0)
        figures.meanKey = sum / figures.positions;
    if (positions.allOnsets > 0)
        figures.chordShare = static_cast<double>(positions.chordOnsets) / positions.allOnsets;
    figures.density = figures.positions / std::max(positions.span, 1.0);
    return figures;
}

LineScore ScoreOf(const LineFigures& figures, double densest, int most) {
    const double pitch = std::clamp((figures.meanKey - 60) / 12, -2.0, 2.0);
    const std::pair<const char*, double> values[] = {
        {"name", figures.named},
        {"chords", figures.chordShare},
        {"pitch", pitch},
        {"density", densest > 0 ? figures.density / densest : 0},
        {"notes", most > 0 ? static_cast<double>(figures.positions) / most : 0},
        {"narrow", figures.high - figures.low < NarrowSemitones ? 1 : 0},
    };
    LineScore score;
    for (const auto& [factor, value] : values) {
        const double points = value * WeightOf(factor);
        score.total += points;
        score.parts.push_back({factor, points});
    }
    return score;
}
