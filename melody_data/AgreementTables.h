// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "melody_data/MelodySizes.h"

// The composer's working tables: which source melodies agree with the
// contexts of each anchor entry of the composition order. The composer
// (synthesis/AgreementSets.h) fills and reads them; they are declared here,
// as plain data of fixed size, so that they can be part of the melody state
// and whoever owns a state owns its tables: a fresh state starts from zeros,
// and no composition allocates. 94,744 bytes on x86-64, most of them the
// triple pool.

// A set of source melodies: bit m - 1 stands for melody m.
using MelodySet = std::uint16_t;

struct AgreementAnchor {
    bool used = false; // the entry names a position
    // MelodNew[anchor] - InputMelod[m, anchor], for m = 1..11.
    std::array<std::int64_t, InputMelodyCount + 1> offset{};
    // The anchor's largest sets, at [first, first + count) of their pools.
    int pairFirst = 0;
    int pairCount = 0;
    int tripleFirst = 0;
    int tripleCount = 0;
};

struct AgreementTables {
    // Subsets of 11 melodies none of which contains another: at most C(11, 5).
    static constexpr int MaxSetsPerAnchor = 462;
    static constexpr int SetCount = 1 << InputMelodyCount;

    std::array<AgreementAnchor, MelodyLength + 1> anchors{}; // entry 1..64
    int built = 0; // anchors 1..built hold the sets of the notes MelodNew holds now
    std::array<int, MelodyLength + 1> firstEntry{}; // position -> its first entry, or 65

    std::array<MelodySet, MelodyLength * MelodyLength> pairPool{};
    std::array<MelodySet, MelodyLength * MaxSetsPerAnchor> triplePool{};

    // The votes of each anchor 1..votesStep - 1 for the target of votesStep,
    // kept for the choices of that step that fall back (votesStep 0: none):
    // at [m - 1], InputMelod[m, target] plus the anchor's offset, or 0 when
    // that is outside 1..100.
    std::array<std::array<std::uint8_t, InputMelodyCount>, MelodyLength + 1> votes{};
    int votesStep = 0;

    // Scratch for building one anchor: sets seen under the current stamp.
    std::array<std::uint32_t, SetCount> seen{};
    std::array<std::uint8_t, SetCount> seenIndex{};
    std::uint32_t stamp = 0;
    std::array<MelodySet, MelodyLength> entrySets{};
    std::array<bool, MelodyLength> entrySetTwice{};
    std::array<MelodySet, SetCount> meets{};
    std::array<MelodySet, SetCount> bySize{};
};
