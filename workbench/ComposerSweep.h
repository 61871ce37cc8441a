// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "melody_data/MuzTypeUnit.h"
#include "workbench/MelodyFigures.h"
#include "workbench/SweepGrid.h"

// Every combination of a sweep's settings composed, on several threads, and
// the melodies they give, each once: equal melodies are merged and keep the
// settings that gave them. What is kept grows with the distinct melodies and
// the runs of their settings, not with the combinations.

// Combinations that gave one melody: one block of the grid (an order and a
// rank for each step) with its MinStat values minStats[firstMinStat..
// lastMinStat], all of which gave the melody.
struct SettingsRun {
    std::uint64_t block = 0;
    std::uint32_t firstMinStat = 0;
    std::uint32_t lastMinStat = 0;
    bool operator==(const SettingsRun&) const = default;
};

struct SweptMelody {
    TMelod melody{};
    std::vector<SettingsRun> runs; // in the grid's order, none touching the next
    std::uint64_t combinations = 0;
    MelodyFigures figures;

    // The grid index of the first combination that gave it.
    std::uint64_t FirstCombination(const SweepGrid& grid) const;
};

struct SweepResult {
    std::uint64_t combinations = 0; // in the grid
    std::uint64_t composed = 0;     // of them, done before a stop
    bool stopped = false;
    // The most novel first: the shortest longest run copied from a source;
    // of equally novel ones, the one whose first combination comes first.
    std::vector<SweptMelody> melodies;
};

struct SweepControl {
    // Threads that compose: 0 for one on every processor the program may
    // run on.
    int threads = 0;
    // Asked on the calling thread while the others compose; true stops the
    // sweep after the blocks under way.
    std::function<bool()> stopRequested;
    // Told on the calling thread, every progressInterval, how far the sweep is.
    std::function<void(std::uint64_t done, std::uint64_t total)> progress;
    std::chrono::milliseconds progressInterval{100};
};

// Composes the plan's combinations from the source melodies of `sources`,
// which stays as it is: each thread composes on a copy of its own. Throws
// std::bad_alloc when memory runs out.
SweepResult ComposeSweep(const MelodyState& sources, const SweepPlan& plan,
                         const SweepControl& control = {});

// The settings of a run as the sweep's outputs name them.
struct RunSettings {
    std::int32_t order = 0;
    StepRanks ranks{};
    std::vector<std::int32_t> minStats;
};
RunSettings SettingsOf(const SweepGrid& grid, const SettingsRun& run);

// "order 1, MinStat 1..3, ranks 1 1 1 1 1 1 1" for each run, joined by "; ".
std::string SettingsText(const SweepGrid& grid, const SweptMelody& melody);
