// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PlayTargets.h"

#include "melody_data/IntegerText.h"
#include "texts/Language.h"
#include "workbench/ListMelodySteps.h"
#include "workbench/NewMelodySteps.h"
#include "workbench/SourceMelodySteps.h"

// Turns the target words of a command into a Target, readies the program state for it and, at the
// very end, saves a new melody if that was asked. ParseTarget checks only the shape of the words
// and keeps a number as text. PrepareTarget starts up, converts that number and fills the state.
// AppendIfAsked has to be called last, after the command's output is complete.
Target ParseTarget(const Args& args, const std::string& usage) {
    if (args.empty())
        throw UsageError(usage);
    Target target;
    const std::string& word = args[0];
    if (word == "source" || word == "list") {
        if (args.size() != 2)
            throw UsageError(TrFormat("после %1 нужно одно число; %2", {word, usage}));
        target.kind = word == "source" ? MelodyTarget::Source : MelodyTarget::List;
        target.number = args[1];
    } else if (word == "new") {
        target.kind = MelodyTarget::New;
        target.compose = ParseComposeOptions(args, 1, usage);
    } else if (word == "besm4") {
        if (args.size() != 1)
            throw UsageError(TrFormat("besm4 не принимает аргументов; %1", {usage}));
        target.kind = MelodyTarget::BESM4;
    } else {
        throw UsageError(TrFormat("неизвестная цель «%1»; %2", {word, usage}));
    }
    return target;
}

// Start-up runs before the number is converted, so a start-up failure is reported ahead of a
// malformed number.
void PrepareTarget(MelodyState& state, const Target& target) {
    StartUpOrReport(state);
    switch (target.kind) {
    case MelodyTarget::Source:
        ChooseSourceMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case MelodyTarget::List:
        ReadListMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case MelodyTarget::New:
        ComposeFromOptions(state, target.compose);
        break;
    // Needs nothing beyond start-up.
    case MelodyTarget::BESM4:
        break;
    }
}

void AppendIfAsked(MelodyState& state, const Target& target) {
    if (target.kind == MelodyTarget::New && target.compose.append)
        AppendNewMelody(state, PrintMessage);
}
