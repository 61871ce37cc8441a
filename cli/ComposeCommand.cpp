// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel compose": compose a new melody, print it, and append it when asked.
#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "workbench/NewMelodySteps.h"

int RunCompose(const Args& args) {
    const ComposeOptions options = ParseComposeOptions(args, 0, Usage("compose"));
    MelodyState state;
    StartUpOrReport(state);
    ComposeFromOptions(state, options);
    // The melody is printed before it is appended: output that cannot be
    // written fails the command with the list unchanged.
    WriteOutput(JoinNotes(state.MelodNew) + '\n');
    if (options.append)
        AppendNewMelody(state, PrintMessage);
    return ExitOk;
}
