// SPDX-License-Identifier: GPL-3.0-or-later
#include "synthesis/Composer.h"

#include "synthesis/AgreementSets.h"
#include "synthesis/CompositionObserver.h"
#include "synthesis/RankSelection.h"

namespace {

constexpr std::int32_t SeedNote = 50;

// Stat as the last counted context of a choice leaves it: the enumeration
// ends on the latest entries that name positions.
void CountLastContext(const MelodyState& state, int order, int step, ComposerState& composer) {
    int entries[3];
    int found = 0;
    for (int e = step - 1; e >= 1 && found < order; --e)
        if (IsPosition(state.Posled[e]))
            entries[found++] = e;
    if (found < order)
        return;
    const std::int32_t target = state.Posled[step];
    const std::int32_t anchor = state.Posled[entries[0]];
    for (int m = 1; m <= InputMelodyCount; ++m) {
        const std::int64_t offset =
            std::int64_t{state.MelodNew[anchor]} - state.InputMelod[m][anchor];
        bool agrees = true;
        for (int k = 1; k < order; ++k) {
            const std::int32_t p = state.Posled[entries[k]];
            agrees = agrees && std::int64_t{state.MelodNew[p]} - state.InputMelod[m][p] == offset;
        }
        const std::int64_t vote = state.InputMelod[m][target] + offset;
        if (agrees && vote >= 1 && vote <= VoteValueCount)
            ++composer.Stat[vote];
    }
}

// One choice of the given order for `step`, whose target is a position.
void Choose(MelodyState& state, int order, int step, CompositionObserver* observer) {
    ComposerState& composer = state.Composer;
    AgreementSets agreementSets(AgreementOf(composer));
    composer.Stat.fill(0);
    const std::int32_t target = state.Posled[step];
    agreementSets.Prepare(state, step - 1);
    agreementSets.Score(state, order, step, composer.StatMax);
    CountLastContext(state, order, step, composer);
    SelectRank(composer, state.NomerMax[step]);
    if (state.MelodNew[target] != composer.ChosenValue) {
        state.MelodNew[target] = composer.ChosenValue;
        agreementSets.Changed(target, step);
    }
    if (observer != nullptr)
        observer->Chose(step, order, composer.ChosenValue, composer.WinningScore);
}

void ChooseNote1(MelodyState& state, CompositionObserver* observer) {
    Choose(state, 1, state.Composer.StepCounter1, observer);
}

void ChooseNote2(MelodyState& state, CompositionObserver* observer) {
    Choose(state, 2, state.Composer.StepCounter1, observer);
    if (state.Composer.WinningScore < state.MinStat)
        ChooseNote1(state, observer);
}

void ChooseNote3(MelodyState& state, CompositionObserver* observer) {
    Choose(state, 3, state.Composer.StepCounter2, observer);
    if (state.Composer.WinningScore < state.MinStat) {
        state.Composer.StepCounter1 = state.Composer.StepCounter2;
        ChooseNote2(state, observer);
    }
}

// Moves the melody so that its lowest note is 1 and returns how far. The
// notes before the shift lie in 0..100, so the shift is -99..1.
std::int32_t ShiftToNoteOne(TMelod& melody) {
    std::int32_t lowest = melody[1];
    for (int p = 2; p <= MelodyLength; ++p)
        if (melody[p] < lowest)
            lowest = melody[p];
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] += 1 - lowest;
    return 1 - lowest;
}

// A step whose order entry names no position has nothing to decide and no
// candidate to rank: no choice runs, so the tables, the chosen value and the
// winning score stay as the last real choice left them, and a rank of 0 or
// less at a later step compares that score with MinStat.
bool Decides(const MelodyState& state, int step) {
    return IsPosition(state.Posled[step]);
}

void Compose(MelodyState& state, CompositionObserver* observer) {
    for (int p = 1; p <= MelodyLength; ++p)
        state.MelodNew[p] = 0;
    state.MelodNew[1] = SeedNote;
    AgreementSets(AgreementOf(state.Composer)).Begin(state);

    ComposerState& composer = state.Composer;
    composer.StepCounter1 = 2;
    if (Decides(state, 2))
        ChooseNote1(state, observer);
    for (int step = 3; step <= 4; ++step) {
        composer.StepCounter1 = step;
        if (Decides(state, step))
            ChooseNote2(state, observer);
    }
    for (int step = 5; step <= MelodyLength; ++step) {
        composer.StepCounter2 = step;
        if (Decides(state, step))
            ChooseNote3(state, observer);
    }
    const std::int32_t shift = ShiftToNoteOne(state.MelodNew);
    if (observer != nullptr)
        observer->Shifted(shift);
}

} // namespace

void ComposeMelodNew(MelodyState& state) {
    Compose(state, nullptr);
}

void ComposeMelodNewObserved(MelodyState& state, CompositionObserver& observer) {
    Compose(state, &observer);
}
