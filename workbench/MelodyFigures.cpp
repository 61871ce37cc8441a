// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/MelodyFigures.h"

#include <algorithm>
#include <cstdlib>

#include "melody_data/IntegerText.h"
#include "pianoroll/TimedMelody.h"
#include "texts/Language.h"

// Compares a melody with the source melodies and turns the figures into Russian text. FiguresOf
// gathers the figures in one pass per property; the text functions only format them, except
// FiguresExplanation, which searches the sources again to list a run for each. Positions and
// source numbers count from 1, so element 0 of a melody is skipped throughout. The longest run is
// replaced only by a strictly longer one, which keeps the lowest source number on a tie.
MelodyFigures FiguresOf(const TMelod& melody, const MelodyState& sources) {
    MelodyFigures figures;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        SourceRun run = LongestSameIntervalRun(melody, sources.InputMelod[m]);
        run.melody = m;
        if (m == 1 || run.length > figures.longestRun.length)
            figures.longestRun = run;
    }
    const auto [low, high] = std::minmax_element(melody.begin() + 1, melody.end());
    figures.lowest = *low;
    figures.highest = *high;
    for (int p = 2; p <= MelodyLength; ++p) {
        // Widened before subtracting, since two 32-bit notes far apart would overflow an int. A
        // move of 0 counts neither as a step nor as a leap.
        const std::int64_t move = std::llabs(std::int64_t{melody[p]} - melody[p - 1]);
        figures.steps += move >= 1 && move <= 2;
        figures.leaps += move >= 3;
    }
    // std::unique drops only neighbouring repeats, so a copy is sorted first and the melody keeps
    // its order: notes 5, 7, 5 sort to 5, 5, 7 and count as 2.
    TMelod sorted = melody;
    std::sort(sorted.begin() + 1, sorted.end());
    figures.distinctNotes =
        static_cast<int>(std::unique(sorted.begin() + 1, sorted.end()) - (sorted.begin() + 1));
    return figures;
}

namespace {

std::string Positions(const SourceRun& run) {
    // Both ends are included, hence the - 1: a run of 5 notes from position 17 gives 17–21.
    return IntToStr(run.start) + "\u2013" + IntToStr(run.start + run.length - 1);
}

} // namespace

std::string LongestRunText(const SourceRun& run) {
    // The copied phrase is tested first because it has its own wording; the branches below then
    // deal with shorter runs. One note spans no interval, so length 1 means nothing is shared.
    if (IsCopiedPhrase(run))
        return CopiedPhraseText(run);
    if (run.length == 1)
        return Tr("ни одного общего интервала с исходными мелодиями");
    return TrFormat("не больше %1 подряд из исходной мелодии %2, позиции %3",
                    {NotesAfterFrom(run.length), IntToStr(run.melody), Positions(run)});
}

std::string SourceRunText(const SourceRun& run) {
    if (IsCopiedPhrase(run))
        return CopiedPhraseText(run);
    if (run.length == 1)
        return Tr("ни одного общего интервала на тех же позициях");
    // Shorter than a copied phrase, so 2..7 notes: the plural form throughout.
    return TrFormat(
        "те же интервалы на %1 нотах подряд, позиции %2\u2013%3",
        {IntToStr(run.length), IntToStr(run.start), IntToStr(run.start + run.length - 1)});
}

std::string SourceLine(const SourceRun& run) {
    const std::string number = IntToStr(run.melody);
    // Pads a one-digit number with a space, 3 to " 3", so that the lines align. The size is
    // compared first because it is unsigned and 2 minus a larger size would wrap round.
    return TrFormat("Исходная мелодия %1",
                    {std::string(number.size() < 2 ? 2 - number.size() : 0, ' ') + number}) +
           ": " + SourceRunText(run);
}

std::string FiguresExplanation(const TMelod& melody, const MelodyFigures& figures,
                               const MelodyState& sources) {
    std::string notes;
    // Piece by piece: at -O3 GCC 12 takes " " + a number for an overlapping
    // copy (-Wrestrict).
    for (int p = 1; p <= MelodyLength; ++p)
        notes.append(p > 1 ? " " : "").append(IntToStr(melody[p]));
    std::string text = TrFormat("Мелодия: %1", {notes}) + "\n" + RangeText(figures) + "\n" +
                       TrFormat("ходы на 1–2 полутона: %1, скачки от 3 полутонов: %2 из %3",
                                {std::to_string(figures.steps), std::to_string(figures.leaps),
                                 std::to_string(MovesInAMelody)}) +
                       "\n" + TrFormat("разных нот: %1", {std::to_string(figures.distinctNotes)}) +
                       "\n" + LongestRunText(figures.longestRun) + "\n\n";
    for (int m = 1; m <= InputMelodyCount; ++m) {
        // Searched anew because the figures keep just the longest run of all the sources. The
        // source number must be set before SourceLine, which prints it.
        SourceRun run = LongestSameIntervalRun(melody, sources.InputMelod[m]);
        run.melody = m;
        text += SourceLine(run) + "\n";
    }
    return text;
}

namespace {

// "23 полутона": the Russian form that goes with the number.
std::string Semitones(std::int64_t count) {
    // The last digit chooses the form, except that 11 to 14 take the third one: 21 gives
    // "полутон", 23 "полутона", 12 and 25 "полутонов". The count comes from Range, highest minus
    // lowest, so the remainders are not negative.
    const std::int64_t last = count % 10, lastTwo = count % 100;
    const bool teens = lastTwo >= 11 && lastTwo <= 14;
    const char* form = last == 1 && !teens                ? "%1 полутон"
                       : last >= 2 && last <= 4 && !teens ? "%1 полутона"
                                                          : "%1 полутонов";
    return TrFormat(form, {std::to_string(count)});
}

} // namespace

std::string RangeText(const MelodyFigures& figures) {
    const std::string semitones = Semitones(figures.Range());
    // Testing the two extremes covers the whole melody, and NoteName is asked only about notes
    // within 1..NoteCount.
    if (figures.lowest >= 1 && figures.highest <= NoteCount)
        return TrFormat("диапазон %1 (%2\u2013%3)",
                        {semitones, NoteName(figures.lowest), NoteName(figures.highest)});
    return TrFormat("диапазон %1", {semitones});
}

std::string ShareOfMoves(int moves) {
    // Rounded to the nearest thousandth in integers, so no locale can give
    // a comma.
    const int thousandths = (moves * 1000 + MovesInAMelody / 2) / MovesInAMelody;
    // Leading zeros must be put back: 2 moves of 63 give (2000 + 31) / 63 = 32 thousandths, whose
    // digits "32" become "032" and the result "0.032". All 63 moves give 1000, hence "1.000".
    std::string digits = std::to_string(thousandths % 1000);
    return std::to_string(thousandths / 1000) + "." + std::string(3 - digits.size(), '0') + digits;
}
