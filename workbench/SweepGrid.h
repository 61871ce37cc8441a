// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "melody_data/ReportedError.h"
#include "workbench/NewMelodySteps.h"

// The sets of settings a sweep composes every combination of: orders, MinStat
// values and, for each of steps 2 to 8, ranks. Each set is given as texts,
// each text a number or a range "A..B" (both ends included), and converted
// with the rules of the synthesis window's boxes: StrToInt for every number,
// every order number other than 1 the second order, a MinStat below 1 made 1
// with its message.

// The texts of the composer's settings (ComposeTexts), each a list: items
// separated by commas, each a number or a range, "1,2", "1..12", "1..3,8";
// a step's rank takes a number or a range, not a list.
using SweepTexts = ComposeTexts;

// A range that runs backwards, or a sweep larger than MaxSweepCombinations:
// the text says which, as a usage hint does, and varnel exits as on bad usage.
class SweepTextError : public ReportedError {
  public:
    explicit SweepTextError(const std::string& hint) : ReportedError(ExitUsage, hint) {}
};

inline constexpr std::uint64_t MaxSweepCombinations = 100'000'000;

// The converted sets, each ascending and without repeats. Combination i
// takes its MinStat fastest, then the rank of step 8, ..., step 2, and its
// order slowest: index = block * minStats.size() + MinStat's index, where a
// block is one order with one rank for each step.
struct SweepGrid {
    std::vector<std::int32_t> orders; // 1 and/or 2
    std::vector<std::int32_t> minStats;
    std::array<std::vector<std::int32_t>, RankedStepCount> ranks;

    std::uint64_t Blocks() const;
    std::uint64_t Count() const { return Blocks() * minStats.size(); }
    std::int32_t OrderOf(std::uint64_t block) const;
    StepRanks RanksOf(std::uint64_t block) const;
};

// The grid with the orders it needs: the texts converted in the order the
// window converts its boxes (the orders, each read from the order file once,
// then MinStat with its message, then the ranks). EConvertError, file errors
// and SweepTextError propagate.
struct SweepPlan {
    SweepGrid grid;
    std::array<std::array<std::int32_t, MelodyLength + 1>, 3> posled{}; // orders 1 and 2
};
SweepPlan PlanSweep(MelodyState& state, const SweepTexts& texts, const ShowMessageFn& showMessage);

// "1..3,7" from a run of a set's values (ascending): consecutive numbers as
// a range, the others listed with commas.
std::string ValuesText(const std::vector<std::int32_t>& values, std::size_t first,
                       std::size_t last);
