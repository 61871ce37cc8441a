#include "cli/PlayTargets.h"

#include "melody_data/IntegerText.h"
#include "sound/Players.h"
#include "texts/Language.h"
#include "workbench/ListMelodySteps.h"
#include "workbench/NewMelodySteps.h"
#include "workbench/SourceMelodySteps.h"

Target ParseTarget(const Args& args, const std::string& usage) {
    if (args.empty())
        throw UsageError(usage);
    Target target;
    const std::string& word = args[0];
    if (word == "source" || word == "list") {
        if (args.size() != 2)
            throw UsageError(TrFormat("после %1 нужно одно число; %2", {word, usage}));
        target.kind = word == "source" ? TargetKind::Source : TargetKind::List;
        target.number = args[1];
    } else if (word == "new") {
        target.kind = TargetKind::New;
        target.compose = ParseComposeOptions(args, 1, usage);
    } else if (word == "besm4") {
        if (args.size() != 1)
            throw UsageError(TrFormat("besm4 не принимает аргументов; %1", {usage}));
        target.kind = TargetKind::BESM4;
    } else {
        throw UsageError(TrFormat("неизвестная цель «%1»; %2", {word, usage}));
    }
    return target;
}

void PrepareTarget(MelodyState& state, const Target& target) {
    StartUpOrReport(state);
    switch (target.kind) {
    case TargetKind::Source:
        ChooseSourceMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case TargetKind::List:
        ReadListMelody(state, StrToInt(target.number), PrintMessage);
        break;
    case TargetKind::New:
        ComposeFromOptions(state, target.compose);
        break;
    case TargetKind::BESM4:
        break;
    }
}

void PlayTarget(MelodyState& state, const Target& target, ToneOutput& output) {
    switch (target.kind) {
    case TargetKind::Source:
        PlaySourceMelody(state, output);
        break;
    case TargetKind::List:
        PlayListMelody(state, output);
        break;
    case TargetKind::New:
        PlayNewMelody(state, output);
        break;
    case TargetKind::BESM4:
        PlayBESM4Sequence(state, output);
        break;
    }
}

std::vector<TimedMelody> ShowTarget(const MelodyState& state, const Target& target) {
    switch (target.kind) {
    case TargetKind::Source:
        return {TimedSourceMelody(state)};
    case TargetKind::List:
        return {TimedListMelody(state)};
    case TargetKind::New:
        return {TimedNewMelody(state)};
    case TargetKind::BESM4:
        break;
    }
    return TimedBESM4Sequence(state);
}

ExportLabels LabelsOf(const MelodyState& state, const Target& target) {
    ExportLabels labels;
    if (target.kind == TargetKind::BESM4) {
        labels.title = BESM4SequenceTitle();
    } else {
        const TimedMelody shown = ShowTarget(state, target).front();
        labels.title = shown.title;
        labels.comment = shown.settings;
    }
    labels.software = std::string("VarnelKompozitor ") + VARNEL_VERSION;
    return labels;
}

void AppendIfAsked(MelodyState& state, const Target& target) {
    if (target.kind == TargetKind::New && target.compose.append)
        AppendNewMelody(state, PrintMessage);
}
