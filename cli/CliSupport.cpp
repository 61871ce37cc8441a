// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"

#include <algorithm>

#include "melody_data/EInOutError.h"
#include "melody_data/IntegerText.h"
#include "melody_data/RuntimeError.h"
#include "texts/Language.h"
#include "workbench/NewMelodySteps.h"

// Turns the words of a command line into the texts of the composer's settings, and runs start-up
// and composing for the commands. SplitOptionValues has to come before the parsing, because
// TakeComposerSetting compares whole words and would not know "--order=2". ParseOptions offers a
// word to TakeComposerSetting first and judges the remaining ones itself. The table SettingOptions
// serves both that parser and ComposerSettingOptions, so a new row reaches the two together.
// Values stay text throughout; ComposeFromOptions hands them on unconverted.
void StartUpOrReport(MelodyState& state) {
    try {
        StartUp(state);
    } catch (const EInOutError& error) {
        // The runtime error line goes out before its cause. Other exception types than EInOutError
        // pass through unreported.
        PrintMessage(RuntimeErrorReport());
        PrintFileError(error);
        throw StartUpFailed();
    }
}

std::string JoinNotes(const TMelod& melody) {
    std::string line;
    // Notes are numbered from 1. The blank goes before a note, not after it, so the line has none
    // at its end.
    for (int p = 1; p <= MelodyLength; ++p) {
        if (p > 1)
            line += ' ';
        line += IntToStr(melody[p]);
    }
    return line;
}

Args SplitOptionValues(const Args& args, const std::vector<std::string>& withValue) {
    const auto takesValue = [&withValue](const std::string& option) {
        return std::find(withValue.begin(), withValue.end(), option) != withValue.end();
    };
    Args words;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (takesValue(word)) {
            words.push_back(word);
            // The next word is copied unexamined, so a value such as "--ranks=1" after "--order"
            // stays whole. An option standing last goes out alone, and the parser then reports the
            // missing value.
            if (i + 1 < args.size())
                words.push_back(args[++i]);
            continue;
        }
        // Only the first '=' divides: "--svg=a=b.svg" gives "--svg" and "a=b.svg", and "--order="
        // gives an empty value. An option not in withValue keeps its '=' and stays one word.
        const std::size_t equals = word.find('=');
        if (word.rfind("--", 0) == 0 && equals != std::string::npos &&
            takesValue(word.substr(0, equals))) {
            words.push_back(word.substr(0, equals));
            words.push_back(word.substr(equals + 1));
            continue;
        }
        words.push_back(word);
    }
    return words;
}

namespace {

// The ranks of steps 2..8: exactly seven items separated by commas.
RankTexts SplitRanks(const std::string& text, const std::string& notSeven) {
    std::vector<std::string> items;
    std::size_t start = 0;
    // One item more than there are commas: "1,,1" gives "1", "" and "1", and an empty text gives
    // one empty item. Empty items count towards the seven.
    for (;;) {
        std::size_t comma = text.find(',', start);
        items.push_back(
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    // This check must precede the copy, since std::copy does not test whether ranks has room.
    if (items.size() != RankedStepCount)
        throw UsageError(notSeven);
    RankTexts ranks;
    std::copy(items.begin(), items.end(), ranks.begin());
    return ranks;
}

// The options of the composer's settings, one row a setting: the option,
// and where its value goes.
struct SettingOption {
    const char* option;
    // A plain function pointer, so the lambdas of the table cannot capture; what they need comes
    // as parameters. Only the --ranks row uses ranksNotSeven.
    void (*take)(ComposeTexts& texts, const std::string& value, const std::string& ranksNotSeven);
};

const SettingOption SettingOptions[] = {
    {"--order", [](ComposeTexts& texts, const std::string& value,
                   const std::string&) { texts.order = value; }},
    {"--minstat", [](ComposeTexts& texts, const std::string& value,
                     const std::string&) { texts.minStat = value; }},
    {"--ranks",
     [](ComposeTexts& texts, const std::string& value, const std::string& ranksNotSeven) {
         texts.ranks = SplitRanks(value, ranksNotSeven);
     }},
};

ComposeOptions ParseOptions(const Args& args, std::size_t first, const std::string& usage,
                            bool takesJson) {
    ComposeOptions options;
    const std::string notSeven = Tr("--ranks принимает ровно 7 чисел через запятую, например "
                                    "--ranks 1,1,1,1,1,1,1");
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& word = args[i];
        // i goes by reference and is left on the value, so the loop's ++i steps past it. An option
        // given twice keeps its later value.
        if (TakeComposerSetting(args, i, options.texts, notSeven, usage))
            continue;
        if (word == "--append")
            options.append = true;
        else if (takesJson && word == "--json")
            options.json = true;
        else
            throw UsageError(TrFormat("неизвестный аргумент «%1»; %2", {word, usage}));
    }
    return options;
}

} // namespace

bool TakeComposerSetting(const Args& args, std::size_t& at, ComposeTexts& texts,
                         const std::string& ranksNotSeven, const std::string& usage) {
    const std::string& word = args[at];
    for (const SettingOption& setting : SettingOptions) {
        if (word != setting.option)
            continue;
        if (at + 1 >= args.size())
            throw UsageError(TrFormat("после %1 нужно значение; %2", {word, usage}));
        // Whatever follows is the value, even a word that looks like an option: "--order --append"
        // stores "--append" as the order.
        setting.take(texts, args[++at], ranksNotSeven);
        return true;
    }
    return false;
}

std::vector<std::string> ComposerSettingOptions() {
    std::vector<std::string> options;
    for (const SettingOption& setting : SettingOptions)
        options.emplace_back(setting.option);
    return options;
}

ComposeOptions ParseComposeOptions(const Args& args, std::size_t first, const std::string& usage) {
    return ParseOptions(args, first, usage, false);
}

ComposeOptions ParseComposeOptionsWithJson(const Args& args, std::size_t first,
                                           const std::string& usage) {
    return ParseOptions(args, first, usage, true);
}

void ComposeFromOptions(MelodyState& state, const ComposeOptions& options,
                        CompositionObserver* observer) {
    ComposeFromTexts(state, options.texts, PrintMessage, observer);
}
