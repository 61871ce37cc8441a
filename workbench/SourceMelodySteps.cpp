// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/SourceMelodySteps.h"

#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "texts/Language.h"

// Chooses a source melody by number and plays the chosen one, the two steps sharing NomerMelInput.
// PlaySourceMelody indexes InputMelod with it unchecked, so the choice must come first.
bool ChooseSourceMelody(MelodyState& state, std::int32_t number, const ShowMessageFn& showMessage) {
    state.NomerMelInput = number;
    // The message comes first: the number changes once it has been read.
    if (state.NomerMelInput < 1) {
        showMessage(Tr(SourceBelowOneMessage));
        state.NomerMelInput = 1;
        return true;
    }
    // The last number passes unchanged, while 12 shows the message and becomes 11.
    if (state.NomerMelInput > InputMelodyCount) {
        showMessage(Tr(SourceAboveElevenMessage));
        state.NomerMelInput = InputMelodyCount;
        return true;
    }
    return false;
}

void PlaySourceMelody(MelodyState& state, ToneOutput& output) {
    ToneReset(state);
    PlayMelod(state, state.InputMelod[state.NomerMelInput], output);
}
