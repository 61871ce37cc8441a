// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/NewMelodySteps.h"

#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "synthesis/Composer.h"
#include "texts/Language.h"

// Carries the settings of a new melody from text or numbers into the shared state, then composes,
// plays or appends it. The order, MinStat and the ranks in NomerMax must be in the state before
// the composer runs, and playing uses the MelodNew held there. ComposeFromTexts goes through the
// settings in that order, so a text that fails to convert stops it with the earlier settings
// already changed.
void ApplyOrder(MelodyState& state, std::int32_t number) {
    state.NomerPosled = number;
    ReadPosled(state);
}

bool CorrectMinStat(MelodyState& state, std::int32_t minStat, const ShowMessageFn& showMessage) {
    // The raw number is stored before the check, so while the message is shown the state still
    // holds, say, -3; it becomes 1 only after showMessage returns.
    state.MinStat = minStat;
    if (state.MinStat >= 1)
        return false;
    showMessage(Tr(MinStatBelowOneMessage));
    state.MinStat = 1;
    return true;
}

void ApplyOrderText(MelodyState& state, const std::string& text) {
    ApplyOrder(state, StrToInt(text));
}

StepRanks ConvertComposeTexts(MelodyState& state, const std::string& minStat,
                              const std::function<RankTexts()>& rankTexts,
                              const ShowMessageFn& showMessage,
                              const std::function<void()>& minStatCorrected) {
    // The correction runs in any case; the callback follows only if it changed the number and a
    // callback was given, as calling an empty std::function throws.
    if (CorrectMinStat(state, StrToInt(minStat), showMessage) && minStatCorrected)
        minStatCorrected();
    // Fetched only now, so the ranks are those present after the message and the callback, not
    // those at the start of the command.
    const RankTexts texts = rankTexts();
    StepRanks ranks{};
    for (int i = 0; i < RankedStepCount; ++i)
        ranks[i] = StrToInt(texts[i]);
    return ranks;
}

void ComposeFromTexts(MelodyState& state, const ComposeTexts& texts,
                      const ShowMessageFn& showMessage, CompositionObserver* observer) {
    ApplyOrderText(state, texts.order);
    const StepRanks ranks = ConvertComposeTexts(
        state, texts.minStat, [&texts] { return texts.ranks; }, showMessage);
    if (observer)
        ComposeWithRanks(state, ranks, *observer);
    else
        ComposeWithRanks(state, ranks);
}

namespace {

// Every step is reset first, so no rank from an earlier composition survives. Then ranks[0] goes
// to step 2 and ranks[6] to step 8, while step 1 keeps its 1.
void SetRanks(MelodyState& state, const StepRanks& ranks) {
    // Steps 9 to 64 always take the best-scored candidate.
    for (int step = 1; step <= MelodyLength; ++step)
        state.NomerMax[step] = 1;
    for (int i = 0; i < RankedStepCount; ++i)
        state.NomerMax[FirstRankedStep + i] = ranks[i];
}

} // namespace

void ComposeWithRanks(MelodyState& state, const StepRanks& ranks) {
    SetRanks(state, ranks);
    ComposeMelodNew(state);
}

void ComposeWithRanks(MelodyState& state, const StepRanks& ranks, CompositionObserver& observer) {
    SetRanks(state, ranks);
    ComposeMelodNewObserved(state, observer);
}

void PlayNewMelody(MelodyState& state, ToneOutput& output) {
    // The reset comes before the first note, and MelodNew is played as it stands, without
    // composing again.
    ToneReset(state);
    PlayMelod(state, state.MelodNew, output);
}

void AppendNewMelody(MelodyState& state, const ShowMessageFn& showMessage) {
    AppendMelodNew(state);
    showMessage(Tr(MelodyAppendedMessage));
}
