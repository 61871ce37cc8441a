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
    std::size_t melody = 0; // which of the melodies it belongs to
};

// Rounds to the nearest sixteenth, halves up: 149 ms gives 1 and 150 ms gives 2. The callers pass
// times counted from the start of the score, not durations, so rounding errors do not add up from
// note to note.
std::int64_t Sixteenths(std::uint64_t ms) {
    return static_cast<std::int64_t>(
        std::llround(static_cast<double>(ms) / MillisecondsPerSixteenth));
}

// The lengths one bar's piece of a span is written in: the longest note
// values first, so that an ordinary length is one value.
std::vector<int> WrittenLengths(std::int64_t length) {
    static constexpr int Values[] = {16, 12, 8, 6, 4, 3, 2, 1};
    std::vector<int> lengths;
    // A length of 7 comes out as 6 and 1, one of 5 as 4 and 1. The 1 in Values ensures that every
    // pass shortens the length, so the loop ends.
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

NoteValue ValueOf(int sixteenths) {
    switch (sixteenths) {
    case 3:
    case 6:
    case 12:
        // A dot adds half the base, so the base is two thirds of the length: 12 gives a dotted 8.
        return {sixteenths * 2 / 3, true};
    default:
        return {sixteenths, false};
    }
}

// Works in two passes: the melodies become one unbroken row of spans, then each span is cut into
// pieces at bar lines and into writable lengths. Keys and octave signs are settled in between,
// because ChooseStaff needs all notes at once.
Score LayOutScore(const std::vector<TimedMelody>& melodies, std::uint32_t pauseAfterEachMs,
                  const ExportLabels& labels) {
    std::vector<Span> spans;
    std::int64_t at = 0; // in sixteenths
    // Only ever moves at forward. A rest belongs to the melody of the span before it, so a pause
    // stays in the key of the melody it follows.
    const auto restUntil = [&](std::int64_t until) {
        if (until > at)
            spans.push_back({0, at, until - at, "", spans.empty() ? 0 : spans.back().melody});
        at = std::max(at, until);
    };
    std::uint64_t offsetMs = 0;
    for (std::size_t m = 0; m < melodies.size(); ++m) {
        const TimedMelody& melody = melodies[m];
        std::string words = melodies.size() > 1 ? melody.title : "";
        const std::size_t firstSpan = spans.size();
        for (const TimedNote& note : melody.notes) {
            restUntil(Sixteenths(offsetMs + note.startMs));
            const std::int64_t end = Sixteenths(offsetMs + note.startMs + note.durationMs);
            // Starting at at keeps spans free of overlaps, even when a note begins before the last
            // one ends. A note that rounds to nothing still gets one sixteenth.
            spans.push_back(
                {note.note + KeyOffset, at, std::max<std::int64_t>(end - at, 1), "", m});
            at = spans.back().start + spans.back().length;
        }
        offsetMs += melody.lengthMs;
        restUntil(Sixteenths(offsetMs));
        offsetMs += pauseAfterEachMs;
        restUntil(Sixteenths(offsetMs));
        // A melody may open with a rest, which restUntil gave to the melody before; it is handed
        // over here along with the title.
        if (spans.size() > firstSpan) {
            spans[firstSpan].words = words;
            spans[firstSpan].melody = m;
        }
    }
    // The last bar is filled up with rests.
    restUntil((at + SixteenthsPerBar - 1) / SixteenthsPerBar * SixteenthsPerBar);

    std::vector<ScoreKey> keys;
    for (const TimedMelody& melody : melodies)
        keys.push_back(KeyOfMelody(melody));
    const auto keyOf = [&](const Span& span) {
        return span.melody < keys.size() ? keys[span.melody] : ScoreKey{};
    };
    Score score{labels, {}, keys.empty() ? ScoreKey{} : keys.front(), ScoreClef::Treble};
    std::vector<ScorePitch> pitches;
    for (const Span& span : spans)
        if (span.key != 0)
            pitches.push_back(PitchOfKey(span.key, keyOf(span)));
    const StaffChoice staff = ChooseStaff(pitches);
    score.clef = staff.clef;

    std::size_t noteIndex = 0;
    int signBefore = 0; // the octave sign of the note before
    // That note's last piece, by bar and place in it: a sign ends there.
    std::pair<std::size_t, std::size_t> lastNote{0, 0};
    const auto endSign = [&] {
        if (signBefore != 0)
            score.bars[lastNote.first][lastNote.second].signEnds = true;
    };
    for (const Span& span : spans) {
        // octavesUp has entries for notes only, so rests must not advance the index.
        const int octavesUp = span.key == 0 ? 0 : staff.octavesUp[noteIndex++];
        if (span.key != 0 && octavesUp != signBefore)
            endSign();
        std::int64_t start = span.start;
        const std::int64_t end = span.start + span.length;
        bool first = true;
        while (start < end) {
            const std::int64_t bar = start / SixteenthsPerBar;
            if (static_cast<std::int64_t>(score.bars.size()) <= bar)
                score.bars.resize(static_cast<std::size_t>(bar) + 1);
            // A span from 14 to 22 gives 2 sixteenths to bar 0 and 6 to bar 1.
            const std::int64_t barEnd = std::min(end, (bar + 1) * SixteenthsPerBar);
            for (int length : WrittenLengths(barEnd - start)) {
                ScorePiece piece{span.key, length, false, first ? span.words : "",
                                 0,        false,  false, keyOf(span)};
                // Must come before the tie test, which asks whether any of the span is left after
                // this piece.
                start += length;
                piece.tiedToNext = span.key != 0 && start < end;
                if (span.key != 0) {
                    piece.octavesUp = octavesUp;
                    piece.signStarts = first && octavesUp != 0 && octavesUp != signBefore;
                }
                first = false;
                std::vector<ScorePiece>& pieces = score.bars[static_cast<std::size_t>(bar)];
                pieces.push_back(piece);
                if (span.key != 0)
                    lastNote = {static_cast<std::size_t>(bar), pieces.size() - 1};
            }
        }
        // Updated only after the span's pieces, since signStarts compares with the previous note.
        // Rests leave it alone, so a sign carries on across them.
        if (span.key != 0)
            signBefore = octavesUp;
    }
    // A sign still open at the last note has no later note to end it.
    endSign();
    return score;
}
