#include "CliSupport.h"

#include "Composer.h"
#include "EInOutError.h"
#include "IntegerText.h"
#include "RuntimeError.h"

void StartUpOrReport(MelodyState& state) {
    try {
        StartUp(state);
    } catch (const EInOutError& error) {
        PrintMessage(RuntimeErrorReport());
        PrintFileError(error);
        throw StartUpFailed();
    }
}

ShowMessageFn StderrMessages() {
    return PrintMessage;
}

std::int32_t ParseNumberArgument(const std::string& text) {
    return StrToInt(text);
}

std::string JoinNotes(const TMelod& melody) {
    std::string line;
    for (int p = 1; p <= MelodyLength; ++p) {
        if (p > 1)
            line += ' ';
        line += IntToStr(melody[p]);
    }
    return line;
}

namespace {

// The ranks of steps 2..8: exactly seven items separated by commas.
std::vector<std::string> SplitRanks(const std::string& text) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (;;) {
        std::size_t comma = text.find(',', start);
        items.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (items.size() != 7)
        throw UsageError(
            "--ranks takes exactly 7 numbers separated by commas, e.g. --ranks 1,1,1,1,1,1,1");
    return items;
}

} // namespace

ComposeOptions ParseComposeOptions(const Args& args, std::size_t first, const std::string& usage) {
    ComposeOptions options;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& word = args[i];
        bool takesValue = word == "--order" || word == "--minstat" || word == "--ranks";
        if (takesValue && i + 1 >= args.size())
            throw UsageError(word + " needs a value; " + usage);
        if (word == "--order")
            options.order = args[++i];
        else if (word == "--minstat")
            options.minStat = args[++i];
        else if (word == "--ranks")
            options.ranks = SplitRanks(args[++i]);
        else if (word == "--append")
            options.append = true;
        else
            throw UsageError("unknown argument '" + word + "'; " + usage);
    }
    return options;
}

void ComposeFromOptions(MelodyState& state, const ComposeOptions& options) {
    state.NomerPosled = ParseNumberArgument(options.order);
    ReadPosled(state);
    state.MinStat = ParseNumberArgument(options.minStat);
    if (state.MinStat < 1) {
        PrintMessage(MinStatBelowOneMessage);
        state.MinStat = 1;
    }
    for (int s = 1; s <= MelodyLength; ++s)
        state.NomerMax[s] = 1;
    for (int s = 2; s <= 8; ++s)
        state.NomerMax[s] = ParseNumberArgument(options.ranks[s - 2]);
    ComposeMelodNew(state);
}

void AppendAndConfirm(MelodyState& state) {
    AppendMelodNew(state);
    PrintMessage(MelodyAppendedMessage);
}

void ReadListMelody(MelodyState& state, const std::string& number) {
    state.NomerMelOutput = ParseNumberArgument(number);
    if (state.NomerMelOutput == 0) {
        PrintMessage(NoSuchMelodyFirstReadMessage);
        state.NomerMelOutput = 1;
    }
    ReadOutputMelod(state, StderrMessages());
}

void ClampSourceNumber(MelodyState& state, const std::string& number) {
    state.NomerMelInput = ParseNumberArgument(number);
    if (state.NomerMelInput < 1) {
        PrintMessage(SourceBelowOneMessage);
        state.NomerMelInput = 1;
    }
    if (state.NomerMelInput > InputMelodyCount) {
        PrintMessage(SourceAboveElevenMessage);
        state.NomerMelInput = InputMelodyCount;
    }
}
