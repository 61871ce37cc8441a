// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/MuzTypeUnit.h"

#include "melody_data/BESM4Melodies.h"

// Builds the melody state and makes it ready for use. A fresh state starts with the stored BESM-4
// tables; StartUp then lowers their notes, fills the frequency table, binds the file names and
// reads the source melodies. The notes are lowered in place, so StartUp must run once per state: a
// second run would subtract 6 again.
MelodyValues::MelodyValues() {
    for (int m = 1; m <= BESM4MelodyCount; ++m) {
        BESM4Nota[m][0] = 0;
        BESM4Dlit[m][0] = 0;
        for (int i = 1; i <= MelodyLength; ++i) {
            BESM4Nota[m][i] = StoredBESM4Nota[m - 1][i - 1];
            BESM4Dlit[m][i] = StoredBESM4Dlit[m - 1][i - 1];
        }
    }
    BESM4Nota[0].fill(0);
    BESM4Dlit[0].fill(0);
}

namespace {

void LowerBESM4Notes(MelodyState& state) {
    for (int m = 1; m <= BESM4MelodyCount; ++m)
        for (int i = 1; i <= MelodyLength; ++i)
            if (state.BESM4Nota[m][i] != 0)
                state.BESM4Nota[m][i] -= 6;
}

} // namespace

std::unique_ptr<MelodyState> CopyWithoutFiles(const MelodyState& state) {
    auto copy = std::make_unique<MelodyState>();
    // Assigns the MelodyValues part alone, so the copy's file handles stay as they were
    // constructed.
    static_cast<MelodyValues&>(*copy) = state;
    return copy;
}

void BuildNotaFreq(MelodyState& state) {
    // An equal-tempered octave from E4 (330 Hz) up, taken two thirds down to
    // A3 with the remainder dropped, then doubled octave by octave. The
    // truncation is part of the instrument's sound: 232 Hz, not 233.
    static constexpr std::uint16_t base[13] = {330, 349, 370, 392, 415, 440, 466,
                                               494, 523, 554, 588, 622, 660};
    for (int n = 1; n <= 13; ++n)
        state.NotaFreq[n] = base[n - 1];
    // 330 becomes 220. Entry 13 becomes 440 and is written again below as 2 * 220.
    for (int n = 1; n <= 13; ++n)
        state.NotaFreq[n] = static_cast<std::uint16_t>(state.NotaFreq[n] * 2 / 3);
    // q must rise, as each octave is made from the one before: 13..24 from 1..12, up to entry 60.
    for (int q = 1; q <= 4; ++q)
        for (int j = 1; j <= 12; ++j)
            state.NotaFreq[12 * q + j] =
                static_cast<std::uint16_t>(2 * state.NotaFreq[12 * (q - 1) + j]);
}

void LoadInputMelod(MelodyState& state) {
    TextFile& file = state.FileIn;
    file.Reset();
    UseOpenFile(file, [&] {
        for (int m = 1; m <= InputMelodyCount; ++m)
            file.ReadIntegers(&state.InputMelod[m][1], MelodyLength);
    });
}

void StartUp(MelodyState& state) {
    LowerBESM4Notes(state);
    BuildNotaFreq(state);
    // Bound before LoadInputMelod, which opens FileIn.
    state.FileIn.Assign(InputFileName);
    state.FileOut.Assign(OutputFileName);
    state.FilePosled.Assign(PosledFileName);
    LoadInputMelod(state);
}
