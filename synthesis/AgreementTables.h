// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <new>
#include <type_traits>

#include "melody_data/MelodySizes.h"
#include "melody_data/MuzTypeUnit.h"

// The composer's working tables: which source melodies agree with the
// contexts of each anchor entry of the composition order. The composer
// (synthesis/AgreementSets.h) fills and reads them. They are plain data of
// fixed size, so that they can be part of the melody state and whoever owns
// a state owns its tables: a fresh state starts from zeros, and no
// composition allocates. The state keeps them as bytes of their size
// (AgreementStorage, MuzTypeUnit.h), so that its many users need not read
// this; AgreementOf gives the composer its tables. 271,128 bytes on x86-64,
// most of them the position pairs and the triple pool.

// A set of source melodies: bit m - 1 stands for melody m.
using MelodySet = std::uint16_t;

// Two positions of the melodies, `to` and `from`, as each source melody m
// has them: the interval InputMelod[m, to] - InputMelod[m, from], and the
// melodies with the same interval. Votes and agreements are these intervals
// moved by notes of the new melody, which lie in 0..100 while it is composed,
// and count only within 1..100 or at a difference of two such notes, so an
// interval beyond -100..100 counts for nothing and is kept as FarInterval.
struct PositionPair {
    static constexpr std::int8_t FarInterval = -128;
    // Melody m at m - 1; FarInterval after the 11 melodies, so that the
    // intervals can be compared 8 at a time.
    std::array<std::int8_t, 16> interval{};
    std::array<MelodySet, InputMelodyCount> sameInterval{};
    std::uint32_t stamp = 0; // the pair holds the sources of the tables' sourcesStamp
};

struct AgreementAnchor {
    bool used = false;         // the entry names a position
    std::int32_t position = 0; // the position it names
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

    // The pairs of positions (to, from) at [(to - 1) * 64 + from - 1], each
    // worked out when first needed and kept over the compositions that follow
    // from the same source melodies, which `sources` holds (InputMelod).
    std::array<PositionPair, MelodyLength * MelodyLength> pairs{};
    std::array<std::array<std::int32_t, MelodyLength + 1>, InputMelodyCount + 1> sources{};
    std::uint32_t sourcesStamp = 0; // 0: no sources yet

    // Scratch for building one anchor: sets seen under the current stamp.
    std::array<std::uint32_t, SetCount> seen{};
    std::array<std::uint8_t, SetCount> seenIndex{};
    std::uint32_t stamp = 0;
    std::array<MelodySet, MelodyLength> entrySets{};
    std::array<bool, MelodyLength> entrySetTwice{};
    std::array<MelodySet, SetCount> meets{};
    std::array<MelodySet, SetCount> bySize{};
};

// The storage holds exactly these tables; zero bytes are a fresh table, as
// every field starts at zero, and a byte-wise copy of the state copies them.
static_assert(sizeof(AgreementTables) == AgreementStorage::Bytes,
              "AgreementStorage::Bytes must be the size of the tables");
static_assert(alignof(AgreementTables) <= alignof(AgreementStorage));
static_assert(std::is_trivially_copyable_v<AgreementTables> &&
              std::is_trivially_destructible_v<AgreementTables>);

// The composer's tables in a state. The storage's bytes hold them as the
// storage begins to live (an array of bytes makes the objects it holds).
inline AgreementTables& AgreementOf(ComposerState& composer) {
    return *std::launder(reinterpret_cast<AgreementTables*>(composer.Agreement.bytes.data()));
}
inline const AgreementTables& AgreementOf(const ComposerState& composer) {
    return *std::launder(reinterpret_cast<const AgreementTables*>(composer.Agreement.bytes.data()));
}
