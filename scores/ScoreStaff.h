// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

#include "scores/ScoreKey.h"

// Where a score's notes stand on the staff. No note stands more than
// MaxLedgerLines ledger lines above or below it: a tune written in the
// treble clef goes under an octave sign where it climbs too high (8va, the
// notes written an octave below their sound, or 15ma, two octaves), and a
// tune that stays low is written in the bass clef where that needs fewer
// ledger lines than the treble clef.
//
// The treble clef's octave signs are as few passages as will do (a passage
// is a run of notes under one sign; none when every note fits without),
// among those the ones that shift the fewest notes the fewest octaves (8va
// rather than 15ma, and over the high notes rather than the whole tune), and
// among those the ones that need the fewest ledger lines in all; of equal
// ways the one with the lower signs is taken, from the last note back. The bass clef, which
// never has a sign, is taken instead when every note fits on it and it
// needs fewer ledger lines in all than the treble clef without a sign.
inline constexpr int MaxLedgerLines = 4;

enum class ScoreClef { Treble, Bass };

// The ledger lines a written pitch needs on the clef's staff.
int LedgerLines(const ScorePitch& written, ScoreClef clef);

struct StaffChoice {
    ScoreClef clef = ScoreClef::Treble;
    std::vector<int> octavesUp; // by note: 0, 1 (8va) or 2 (15ma) octaves
                                // above the written pitch the note sounds
};
// notes: the score's notes in their order, as they sound and are named.
StaffChoice ChooseStaff(const std::vector<ScorePitch>& notes);
