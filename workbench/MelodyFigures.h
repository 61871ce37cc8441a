// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "workbench/CompositionReport.h"

// How new a melody is, and what it is like, in a few figures: the longest
// run that moves exactly as one of the source melodies does (the figure
// "varnel explain" gives for each source, here the longest of them all), its
// range, how it moves from note to note, and how many notes it uses. The
// sweep orders its melodies by them and the gallery shows them.
struct MelodyFigures {
    // The longest run over all source melodies; of equally long ones the
    // lowest source number's, within a source the earliest.
    SourceRun longestRun;
    std::int32_t lowest = 0;
    std::int32_t highest = 0;
    // Of the 63 moves from one position to the next: by one or two
    // semitones (a step), by three or more (a leap); the rest repeat a note.
    int steps = 0;
    int leaps = 0;
    int distinctNotes = 0;

    // From the lowest note to the highest, in semitones.
    std::int64_t Range() const { return std::int64_t{highest} - lowest; }
};

inline constexpr int MovesInAMelody = MelodyLength - 1;

MelodyFigures FiguresOf(const TMelod& melody, const MelodyState& sources);

// The longest run as a person reads it: "копирует фразу из 12 нот исходной
// мелодии 3, позиции 17–28" for a copied phrase, "не больше 5 нот подряд из
// исходной мелодии 3, позиции 17–21" below that, and "ни одного общего
// интервала с исходными мелодиями" for a run of one note.
std::string LongestRunText(const SourceRun& run);

// One source melody's run as varnel explain lists it after the melody's
// number: the copied phrase, "те же интервалы на 5 нотах подряд, позиции
// 17–21", or "ни одного общего интервала на тех же позициях".
std::string SourceRunText(const SourceRun& run);

// "Исходная мелодия  3: " and SourceRunText, as varnel explain lists each
// source melody (its number right-aligned in two columns).
std::string SourceLine(const SourceRun& run);

// What the figures say about a melody of the list, as the gallery explains
// it: the notes, the range, the moves, the notes used, the longest run, and
// each source melody's line.
std::string FiguresExplanation(const TMelod& melody, const MelodyFigures& figures,
                               const MelodyState& sources);

// The range as a person reads it: "диапазон 23 полутона (A3–G#5)" where the
// notes have names, "диапазон 23 полутона" otherwise.
std::string RangeText(const MelodyFigures& figures);

// A share of the moves with three decimals, "0.524", the same in every locale.
std::string ShareOfMoves(int moves);
