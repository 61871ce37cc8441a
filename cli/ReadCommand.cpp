// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "melody_data/IntegerText.h"
#include "workbench/ListMelodySteps.h"

// Prints one melody of the list as a single line, its number and then its notes, after start-up
// has succeeded and the one argument has been converted.
int RunRead(const Args& args) {
    if (args.size() != 1)
        throw UsageError(Usage("read"));
    MelodyState state;
    StartUpOrReport(state);
    ReadListMelody(state, StrToInt(args[0]), PrintMessage);
    WriteOutput(IntToStr(state.NomerMelOutput) + ": " + JoinNotes(state.OutputMelod) + '\n');
    return ExitOk;
}
