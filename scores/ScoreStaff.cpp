// SPDX-License-Identifier: GPL-3.0-or-later
#include "scores/ScoreStaff.h"

#include <array>
#include <limits>
#include <tuple>

namespace {

constexpr int Signs = 3; // none, 8va, 15ma

// The staff's lowest and highest line, as steps from C0.
constexpr int TrebleBottom = 4 * 7 + 2; // E4
constexpr int TrebleTop = 5 * 7 + 3;    // F5
constexpr int BassBottom = 2 * 7 + 4;   // G2
constexpr int BassTop = 3 * 7 + 5;      // A3

// Passages, octaves of shift, then ledger lines: compared in that order.
using Cost = std::tuple<long, long, long>;
constexpr Cost Unreachable{std::numeric_limits<long>::max(), 0, 0};

Cost Plus(const Cost& a, long passages, long octaves, long ledgers) {
    return {std::get<0>(a) + passages, std::get<1>(a) + octaves, std::get<2>(a) + ledgers};
}

ScorePitch Written(ScorePitch pitch, int octavesUp) {
    pitch.octave -= octavesUp;
    return pitch;
}

} // namespace

int LedgerLines(const ScorePitch& written, ScoreClef clef) {
    const int bottom = clef == ScoreClef::Treble ? TrebleBottom : BassBottom;
    const int top = clef == ScoreClef::Treble ? TrebleTop : BassTop;
    const int step = written.Step();
    if (step > top)
        return (step - top) / 2;
    if (step < bottom)
        return (bottom - step) / 2;
    return 0;
}

StaffChoice ChooseStaff(const std::vector<ScorePitch>& notes) {
    StaffChoice choice;
    if (notes.empty())
        return choice;
    // The cheapest way to each note under each sign, and the sign before it.
    const std::size_t n = notes.size();
    std::vector<std::array<Cost, Signs>> best(n);
    std::vector<std::array<int, Signs>> from(n);
    for (std::size_t i = 0; i < n; ++i) {
        for (int sign = 0; sign < Signs; ++sign) {
            best[i][sign] = Unreachable;
            const int ledgers = LedgerLines(Written(notes[i], sign), ScoreClef::Treble);
            if (ledgers > MaxLedgerLines)
                continue;
            if (i == 0) {
                best[i][sign] = {sign > 0 ? 1 : 0, sign, ledgers};
                continue;
            }
            for (int before = 0; before < Signs; ++before) {
                if (best[i - 1][before] == Unreachable)
                    continue;
                const Cost cost =
                    Plus(best[i - 1][before], sign > 0 && sign != before ? 1 : 0, sign, ledgers);
                if (cost < best[i][sign]) {
                    best[i][sign] = cost;
                    from[i][sign] = before;
                }
            }
        }
    }
    int sign = 0;
    for (int s = 1; s < Signs; ++s)
        if (best[n - 1][s] < best[n - 1][sign])
            sign = s;
    choice.octavesUp.assign(n, 0);
    for (std::size_t i = n; i-- > 0;) {
        choice.octavesUp[i] = sign;
        sign = from[i][sign];
    }

    long bassLedgers = 0, trebleLedgers = 0;
    bool bassFits = true;
    for (const ScorePitch& note : notes) {
        const int ledgers = LedgerLines(note, ScoreClef::Bass);
        bassFits = bassFits && ledgers <= MaxLedgerLines;
        bassLedgers += ledgers;
        trebleLedgers += LedgerLines(note, ScoreClef::Treble);
    }
    // Every note that fits on the bass staff fits on the treble staff without
    // a sign, so the bass clef never stands for a passage under one.
    if (bassFits && bassLedgers < trebleLedgers)
        choice.clef = ScoreClef::Bass;
    return choice;
}
