#include "Commands.h"
#include "IntegerText.h"

int RunRead(const Args& args) {
    if (args.size() != 1)
        throw UsageError("usage: varnel read K");
    MelodyState state;
    StartUpOrReport(state);
    ReadListMelody(state, args[0]);
    WriteOutput(IntToStr(state.NomerMelOutput) + ": " + JoinNotes(state.OutputMelod) + '\n');
    return ExitOk;
}
