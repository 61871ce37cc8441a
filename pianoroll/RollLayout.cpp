// SPDX-License-Identifier: GPL-3.0-or-later
#include "pianoroll/RollLayout.h"

#include <algorithm>
#include <cmath>

namespace {

using M = RollMetrics;

// The title's width is not known without a font. A letter of the roll's face
// is on average well under 0.7 of its height wide, so a picture at least this
// wide leaves room for the title line also where the roll is short.
double TitleWidthEstimate(const std::string& text, double size) {
    std::size_t letters = 0;
    for (const char c : text)
        letters += (static_cast<unsigned char>(c) & 0xC0) != 0x80; // UTF-8 lead bytes
    return static_cast<double>(letters) * size * 0.7;
}

bool IsBlackKey(std::int32_t note) {
    // Note 1 is A: counted from A, the black keys are A#, C#, D#, F#, G#.
    const std::int32_t fromA = ((note - 1) % 12 + 12) % 12;
    return fromA == 1 || fromA == 4 || fromA == 6 || fromA == 9 || fromA == 11;
}

} // namespace

RollPicture LayOutRoll(const TimedMelody& melody, double scale) {
    const double s = scale;
    // The rows run from the highest note sounding down to the lowest; a melody
    // that sounds no note keeps one row, of A4, so that its grid is seen.
    std::int32_t highest = 13;
    std::int32_t lowest = 13;
    if (!melody.notes.empty()) {
        const auto [low, high] = std::minmax_element(
            melody.notes.begin(), melody.notes.end(),
            [](const TimedNote& a, const TimedNote& b) { return a.note < b.note; });
        lowest = low->note;
        highest = high->note;
    }
    const int rows = highest - lowest + 1;
    const std::uint64_t beats =
        std::max<std::uint64_t>(1, (melody.lengthMs + M::BeatMs - 1) / M::BeatMs);

    const double left = (M::Margin + M::KeyNameColumn) * s;
    const double top = (M::Margin + M::TitleBand) * s;
    const double rollWidth = static_cast<double>(beats) * M::BeatWidth * s;
    const double rollHeight = rows * M::RowHeight * s;
    const double right = left + rollWidth;
    const double bottom = top + rollHeight;
    const std::string titleLine = melody.TitleLine();

    RollPicture picture;
    // Whole pixels at scale 1, so that a picture drawn at any whole scale
    // ends on a pixel's edge.
    picture.width =
        std::max(right + M::Margin * s,
                 std::ceil(2 * M::Margin + TitleWidthEstimate(titleLine, M::TitleSize)) * s);
    picture.height = bottom + M::Margin * s;
    auto& out = picture.primitives;
    out.emplace_back(std::in_place_type<RollRect>,
                     RollRect{RectClass::Background, 0, 0, picture.width, picture.height});

    const auto rowTop = [&](std::int32_t note) {
        return top + static_cast<double>(highest - note) * M::RowHeight * s;
    };
    for (std::int32_t note = highest; note >= lowest; --note)
        if (IsBlackKey(note))
            out.emplace_back(
                std::in_place_type<RollRect>,
                RollRect{RectClass::Grid, left, rowTop(note), rollWidth, M::RowHeight * s});
    for (std::uint64_t beat = 0; beat <= beats; ++beat) {
        const double x = left + static_cast<double>(beat) * M::BeatWidth * s;
        const bool strong = beat % M::BeatsToAStrongBeat == 0;
        out.emplace_back(std::in_place_type<RollLine>,
                         RollLine{strong ? LineClass::StrongBeat : LineClass::Beat, x, top, x,
                                  bottom, (strong ? 1.0 : 0.5) * s});
    }
    out.emplace_back(std::in_place_type<RollLine>,
                     RollLine{LineClass::Frame, left, top, right, top, 1 * s});
    out.emplace_back(std::in_place_type<RollLine>,
                     RollLine{LineClass::Frame, left, bottom, right, bottom, 1 * s});

    // A bar stops one pixel short of the next beat and keeps a pixel clear of
    // its row's edges, so that repeated notes read as separate notes.
    const double pixelsPerMs = M::BeatWidth * s / M::BeatMs;
    for (std::size_t i = 0; i < melody.notes.size(); ++i) {
        const TimedNote& n = melody.notes[i];
        const double x = left + static_cast<double>(n.startMs) * pixelsPerMs;
        const double width =
            std::max(static_cast<double>(n.durationMs) * pixelsPerMs - 1 * s, 0.5 * s);
        RollRect bar{RectClass::Note, x, rowTop(n.note) + 1 * s, width, (M::RowHeight - 2) * s};
        bar.noteIndex = i;
        bar.position = n.position;
        bar.note = n.note;
        out.emplace_back(std::in_place_type<RollRect>, bar);
    }

    out.emplace_back(std::in_place_type<RollText>,
                     RollText{TextClass::Title, M::Margin * s, (M::Margin + M::TitleSize) * s,
                              TextAnchor::Start, M::TitleSize * s, titleLine});
    for (std::int32_t note = highest; note >= lowest; --note)
        out.emplace_back(std::in_place_type<RollText>,
                         RollText{TextClass::KeyName, left - M::KeyNameGap * s,
                                  rowTop(note) + (M::RowHeight - 2) * s, TextAnchor::End,
                                  M::KeyNameSize * s, NoteName(note)});
    return picture;
}

RollPicture LayOutRolls(const std::vector<TimedMelody>& melodies, double scale) {
    RollPicture picture;
    std::vector<RollPicture> rolls;
    for (const TimedMelody& melody : melodies) {
        rolls.push_back(LayOutRoll(melody, scale));
        picture.width = std::max(picture.width, rolls.back().width);
        picture.height += rolls.back().height;
    }
    picture.primitives.push_back(
        RollRect{RectClass::Background, 0, 0, picture.width, picture.height});
    double offset = 0;
    for (std::size_t r = 0; r < rolls.size(); ++r) {
        for (RollPrimitive& primitive : rolls[r].primitives) {
            if (auto* rect = std::get_if<RollRect>(&primitive)) {
                if (rect->kind == RectClass::Background)
                    continue; // the one background covers them all
                rect->y += offset;
                rect->roll = static_cast<int>(r);
            } else if (auto* line = std::get_if<RollLine>(&primitive)) {
                line->y1 += offset;
                line->y2 += offset;
            } else {
                std::get<RollText>(primitive).y += offset;
            }
            picture.primitives.push_back(primitive);
        }
        offset += rolls[r].height;
    }
    return picture;
}

const RollRect* NoteAt(const RollPicture& picture, double x, double y) {
    // Topmost first, as the eye sees it.
    for (auto it = picture.primitives.rbegin(); it != picture.primitives.rend(); ++it) {
        const auto* rect = std::get_if<RollRect>(&*it);
        if (rect != nullptr && rect->kind == RectClass::Note && x >= rect->x &&
            x < rect->x + rect->width && y >= rect->y && y < rect->y + rect->height)
            return rect;
    }
    return nullptr;
}

const RollRect* BarOfNote(const RollPicture& picture, int roll, std::size_t noteIndex) {
    for (const RollPrimitive& primitive : picture.primitives) {
        const auto* rect = std::get_if<RollRect>(&primitive);
        if (rect != nullptr && rect->kind == RectClass::Note && rect->roll == roll &&
            rect->noteIndex == noteIndex)
            return rect;
    }
    return nullptr;
}

std::optional<std::size_t> NoteSoundingAt(const TimedMelody& melody, std::uint64_t timeMs) {
    // The notes are in time order and do not overlap.
    const auto after =
        std::upper_bound(melody.notes.begin(), melody.notes.end(), timeMs,
                         [](std::uint64_t t, const TimedNote& note) { return t < note.startMs; });
    if (after == melody.notes.begin())
        return std::nullopt;
    const TimedNote& candidate = *(after - 1);
    if (timeMs >= candidate.startMs + candidate.durationMs)
        return std::nullopt;
    return static_cast<std::size_t>(after - 1 - melody.notes.begin());
}
