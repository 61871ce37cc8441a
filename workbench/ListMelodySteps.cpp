#include "ListMelodySteps.h"

#include "Players.h"
#include "UserMessages.h"

void ReadListMelody(MelodyState& state, std::int32_t number, const ShowMessageFn& showMessage) {
    state.NomerMelOutput = number;
    if (state.NomerMelOutput == 0) {
        showMessage(NoSuchMelodyFirstReadMessage);
        state.NomerMelOutput = 1;
    }
    ReadOutputMelod(state, showMessage);
}

void PlayListMelody(MelodyState& state, ToneOutput& output) {
    ToneReset(state);
    PlayMelod(state, state.OutputMelod, output);
}
