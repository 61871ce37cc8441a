// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/ListMelodySteps.h"

#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "texts/Language.h"

// The number travels in state.NomerMelOutput, where it stays after the call. Only 0 is replaced,
// by 1 and after a message; other numbers, negative ones too, go on to ReadOutputMelod unchanged.
void ReadListMelody(MelodyState& state, std::int32_t number, const ShowMessageFn& showMessage) {
    state.NomerMelOutput = number;
    if (state.NomerMelOutput == 0) {
        showMessage(Tr(NoSuchMelodyFirstReadMessage));
        state.NomerMelOutput = 1;
    }
    // The file layer speaks Russian; its message is shown in the program's language.
    ReadOutputMelod(state, [&showMessage](const std::string& text) { showMessage(Tr(text)); });
}

void PlayListMelody(MelodyState& state, ToneOutput& output) {
    PlayListMelody(state, state.OutputMelod, output);
}

void PlayListMelody(MelodyState& state, const TMelod& melody, ToneOutput& output) {
    // Resets before playing, so each call starts from the same tone state.
    ToneReset(state);
    PlayMelod(state, melody, output);
}
