// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>

#include "melody_data/MuzTypeUnit.h"
#include "synthesis/AgreementTables.h"

// Every source melody (a MelodySet, AgreementTables.h).
inline constexpr MelodySet AllMelodies = (1u << InputMelodyCount) - 1;

// Positions of the composition order that name a melody position at all.
inline bool IsPosition(std::int32_t position) {
    return position >= 1 && position <= MelodyLength;
}

// Which source melodies agree with the contexts of each anchor entry of the
// composition order, worked out once and kept while the anchor's positions
// keep their notes.
//
// Melody m agrees with a context when every context position p has the same
// offset MelodNew[p] - InputMelod[m, p]; its vote is its note at the target
// plus the anchor's offset. So the melodies that agree with a pair of decided
// positions stay the same once both are decided, and a triple's set is the
// meet of the sets of its two pairs with the anchor. Contexts whose set is
// contained in another set of the same anchor never count more for any value,
// so only the largest sets of each anchor are kept. The agreement sets of an
// anchor do not depend on the target; only the votes do.
//
// Both are read from intervals of the source melodies (PositionPair): m
// agrees at positions p and a when its interval from p to a is the new
// melody's, MelodNew[a] - MelodNew[p], and its vote from anchor a for target
// t is its interval from a to t moved up by MelodNew[a]. Melodies with the
// same interval vote alike, so a vote's count in a set is the size of the
// set's meet with those melodies.
//
// The tables are the state's (ComposerState::Agreement), which this class
// works on: each has a fixed size, so building and scoring allocate nothing.
class AgreementSets {
  public:
    explicit AgreementSets(AgreementTables& tables) : tables_(tables) {}

    // A new composition begins: no anchor is built.
    void Begin(const MelodyState& state);

    // Builds the anchors up to lastEntry that are not built, from the notes
    // that MelodNew holds now.
    void Prepare(const MelodyState& state, int lastEntry);

    // MelodNew[position] has just been rewritten at `step`. When an earlier
    // entry names the same position, every anchor from that entry on is stale.
    void Changed(std::int32_t position, int step);

    // Sets statMax[v] to the best count of value v in any context of `order`
    // (1, 2 or 3) whose entries lie before `step`, for the target
    // Posled[step], which must be a position; statMax[0] to 0. Anchors up to
    // step - 1 must be prepared.
    void Score(const MelodyState& state, int order, int step,
               std::array<std::int32_t, VoteValueCount + 1>& statMax);

  private:
    const PositionPair& Pair(const MelodyState& state, std::int32_t to, std::int32_t from) {
        PositionPair& pair = tables_.pairs[(to - 1) * MelodyLength + (from - 1)];
        if (pair.stamp != tables_.sourcesStamp)
            Fill(state, to, from, pair);
        return pair;
    }
    void Fill(const MelodyState& state, std::int32_t to, std::int32_t from, PositionPair& pair);
    void NextSourcesStamp();
    void Build(const MelodyState& state, int entry);
    int KeepLargest(const MelodySet* sets, int count, MelodySet* out);
    void NextStamp();

    AgreementTables& tables_;
};
