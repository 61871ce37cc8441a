// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "pianoroll/RollLayout.h"
#include "workbench/ComposerSweep.h"

// What "varnel sweep" writes: a row per distinct melody, most novel first,
// as CSV or as one line of compact JSON, and its picture.

// A header line, then one line a melody:
//   rank,combinations,settings,longest_copied_run,source,start,range,lowest,
//   highest,steps,leaps,distinct_notes,notes
// settings is quoted ("order 1, MinStat 1..3, ranks 1 1 1 1 1 1 1; ..."),
// steps and leaps are shares of the 63 moves with three decimals, notes the
// 64 notes separated by blanks.
std::string SweepCsv(const SweepGrid& grid, const SweepResult& result);

// {"combinations":N,"composed":N,"stopped":false,"melodies":[{"rank":1,
//  "combinations":N,"settings":[{"order":1,"minstat":[[1,3]],
//  "ranks":[1,1,1,1,1,1,1]}],"longest_copied_run":{"source":S,"start":P,
//  "length":L},"range":R,"lowest":A,"highest":B,"steps":0.524,"leaps":0.302,
//  "distinct_notes":D,"notes":[64 notes]},...]}
// minstat lists the MinStat values of a run as ranges of consecutive numbers.
std::string SweepJson(const SweepGrid& grid, const SweepResult& result);

// Every distinct melody as a small piano roll, four to a row, the most novel
// first, each with its rank and longest copied run, its first settings and
// how many combinations gave it.
RollPicture SweepPicture(const MelodyState& state, const SweepGrid& grid,
                         const SweepResult& result);
