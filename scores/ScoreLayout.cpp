// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/ScoreLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int KeyOffset = 56; // note n is key n + 56, note 13 (440 Hz) key 69

// One note or rest over its whole length, before bars cut it.
struct Span {
    int key = 0; // 0 for a rest
    std::int64_t start = 0;
    std::int64_t length = 0;
    std::string words;
};

// Rounds to the nearest sixteenth, halves upwards: 149 ms gives 1, 150 ms gives 2. Callers pass
// times from the start of the score rather than single durations, so that rounding errors do not
// add up.
std::int64_t Sixteenths(std::uint64_t ms) {
    return static_cast<std::int64_t>(
        std::llround(static_cast<double>(ms) / MillisecondsPerSixteenth));
}

// The lengths one bar's piece of a span is written in: the longest note
// values first, so that an ordinary length is one value.
std::vector<int> WrittenLengths(std::int64_t length) {
    // Must stay in falling order and end in 1, or the loop below would not finish. A length of 7
    // becomes 6 and 1, and 14 becomes 12 and 2; zero gives no pieces.
    static constexpr int Values[] = {16, 12, 8, 6, 4, 3, 2, 1};
    std::vector<int> lengths;
    while (length > 0) {
        for (int value : Values) {
            if (value <= length) {
                lengths.push_back(value);
                length -= value;
                break;
            }
        }
    }
    return lengths;
}

} // namespace

ScorePitch PitchOfKey(int key) {
    static constexpr char Letters[12] = {'C', 'C', 'D', 'D', 'E', 'F',
                                         'F', 'G', 'G', 'A', 'A', 'B'};
    static constexpr bool Sharps[12] = {false, true,  false, true,  false, false,
                                        true,  false, true,  false, true,  false};
    // Rounds down for negative keys too, so that step stays within 0 to 11. Key -1 gives octaves
    // -1 and step 11; plain division would give step -1, outside the tables.
    const int octaves = key >= 0 ? key / 12 : (key - 11) / 12;
    const int step = key - octaves * 12;
    return {Letters[step], Sharps[step], octaves - 1};
}

// A dotted value is one and a half times its base, so the base is two thirds of it: 3, 6 and 12
// give 2, 4 and 8. Other lengths are taken as plain values, so pass lengths that WrittenLengths
// makes.
NoteValue ValueOf(int sixteenths) {
    switch (sixteenths) {
    case 3:
    case 6:
    case 12:
        return {sixteenths * 2 / 3, true};
    default:
        return {sixteenths, false};
    }
}

Score LayOutScore(const std::vector<TimedMelody>& melodies, std::uint32_t pauseAfterEachMs,
                  const ExportLabels& labels) {
    std::vector<Span> spans;
    std::int64_t at = 0; // in sixteenths
    // Fills the gap up to a time with a rest. A time already passed adds nothing and leaves at
    // where it is, so spans follow one another without overlap.
    const auto restUntil = [&](std::int64_t until) {
        if (until > at)
            spans.push_back({0, at, until - at, ""});
        at = std::max(at, until);
    };
    std::uint64_t offsetMs = 0;
    for (const TimedMelody& melody : melodies) {
        std::string words = melodies.size() > 1 ? melody.title : "";
        const std::size_t firstSpan = spans.size();
        for (const TimedNote& note : melody.notes) {
            restUntil(Sixteenths(offsetMs + note.startMs));
            const std::int64_t end = Sixteenths(offsetMs + note.startMs + note.durationMs);
            // A note starts where the last span ended and lasts at least one sixteenth, so a very
            // short one is not lost. After a note from 0 to 30 ms, stretched to one sixteenth, a
            // note from 30 to 200 ms starts at 1 and has length 1: the later note gives up the
            // time.
            spans.push_back({note.note + KeyOffset, at, std::max<std::int64_t>(end - at, 1), ""});
            at = spans.back().start + spans.back().length;
        }
        offsetMs += melody.lengthMs;
        restUntil(Sixteenths(offsetMs));
        offsetMs += pauseAfterEachMs;
        restUntil(Sixteenths(offsetMs));
        // The title goes over the melody's first span, even if that is a rest.
        if (spans.size() > firstSpan)
            spans[firstSpan].words = words;
    }
    // The last bar is filled up with rests.
    restUntil((at + SixteenthsPerBar - 1) / SixteenthsPerBar * SixteenthsPerBar);

    Score score{labels, {}};
    for (const Span& span : spans) {
        std::int64_t start = span.start;
        const std::int64_t end = span.start + span.length;
        bool first = true;
        while (start < end) {
            const std::int64_t bar = start / SixteenthsPerBar;
            if (static_cast<std::int64_t>(score.bars.size()) <= bar)
                score.bars.resize(static_cast<std::size_t>(bar) + 1);
            const std::int64_t barEnd = std::min(end, (bar + 1) * SixteenthsPerBar);
            // The lengths are worked out once, before start moves. A note at 14 of length 7 gives
            // 2 in the first bar, then 4 and 1 in the next.
            for (int length : WrittenLengths(barEnd - start)) {
                ScorePiece piece{span.key, length, false, first ? span.words : ""};
                first = false;
                start += length;
                // start is already past this piece, so this asks whether any of the note is left,
                // in this bar or a later one. Rests are not tied.
                piece.tiedToNext = span.key != 0 && start < end;
                score.bars[static_cast<std::size_t>(bar)].push_back(piece);
            }
        }
    }
    return score;
}
