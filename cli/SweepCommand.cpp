// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel sweep": compose every combination of sets of settings and write the
// distinct melodies, the most novel first, as CSV or JSON, as a picture, and
// to the list.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/ProgressLine.h"
#include "cli/StopSignals.h"
#include "cli/SweepOutput.h"
#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "pianoroll/RollSvg.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"
#include "workbench/ComposerSweep.h"

// Its --append takes the number of melodies to add, where compose's is a flag.
constexpr const char* AppendOption = "--append";

std::vector<std::string> SweepOptionsWithValue() {
    std::vector<std::string> options = ComposerSettingOptions();
    options.emplace_back(RowOf(ExportFormat::Svg).option);
    options.emplace_back(AppendOption);
    return options;
}

namespace {

struct SweepOptions {
    SweepTexts texts;
    bool json = false;
    std::string appendText; // N of --append, converted once the sweep is planned
    bool append = false;
};

SweepOptions ParseSweepOptions(const Args& args, ExportOptions& exports) {
    SweepOptions options;
    // --svg is taken wherever it stands; the command's name stands first,
    // where a target's name would.
    Args words = {"sweep"};
    words.insert(words.end(), args.begin(), args.end());
    const Args rest = TakeExportOptions(words, exports, Usage("sweep"));
    const std::string ranksNotSeven =
        Tr("--ranks принимает ровно 7 элементов через запятую, каждый "
           "число или диапазон A..B, например --ranks 1..3,1..3,1,1,1,1,1");
    for (std::size_t i = 1; i < rest.size(); ++i) {
        const std::string& word = rest[i];
        if (TakeComposerSetting(rest, i, options.texts, ranksNotSeven, Usage("sweep")))
            continue;
        if (word == AppendOption) {
            if (i + 1 >= rest.size())
                throw UsageError(TrFormat("после %1 нужно значение; %2", {word, Usage("sweep")}));
            options.append = true;
            options.appendText = rest[++i];
        } else if (word == "--json") {
            options.json = true;
        } else {
            throw UsageError(TrFormat("неизвестный аргумент «%1»; %2", {word, Usage("sweep")}));
        }
    }
    return options;
}

std::vector<TMelod> MostNovel(const SweepResult& result, std::int32_t count) {
    std::vector<TMelod> melodies;
    for (const SweptMelody& swept : result.melodies) {
        if (static_cast<std::int64_t>(melodies.size()) >= count)
            break;
        melodies.push_back(swept.melody);
    }
    return melodies;
}

// The plan of the sweep; a range that runs backwards, or too many
// combinations, is bad usage, with the pointer to the help that every usage
// error without a usage line of its own ends with.
SweepPlan Planned(MelodyState& state, const SweepTexts& texts) {
    try {
        return PlanSweep(state, texts, PrintMessage);
    } catch (const SweepTextError& error) {
        throw UsageError(TrFormat("%1; см. «varnel --help»", {error.what()}));
    }
}

} // namespace

int RunSweep(const Args& args) {
    // Its picture is its own grid of melodies, drawn as SVG.
    ExportOptions exports = {{RowOf(ExportFormat::Svg).option, ExportFormat::Svg, {}}};
    const SweepOptions options = ParseSweepOptions(args, exports);
    CheckExportTargets(exports);
    // Standard output holds the sweep's rows already.
    if (exports[0].path == ExportFile::StandardStream)
        throw UsageError(TrFormat("--svg - записал бы картинку в стандартный вывод, где строки "
                                  "перебора; дайте ей имя файла; %1",
                                  {Usage("sweep")}));
    // Caught from here on, so that once the picture's temporary is there a
    // Ctrl+C stops the sweep rather than ending varnel.
    StopOnInterrupt();

    MelodyState state;
    StartUpOrReport(state);
    const SweepPlan plan = Planned(state, options.texts);
    std::int32_t appendCount = 0;
    if (options.append) {
        appendCount = StrToInt(options.appendText);
        if (appendCount < 0)
            throw UsageError(TrFormat("--append принимает число добавляемых мелодий, 0 или "
                                      "больше; %1",
                                      {Usage("sweep")}));
    }
    // The picture's file is tried before the sweep, so that a bad path fails
    // before anything is composed, as with show's exports; it is made again
    // for the picture once the sweep is over, so that a stop asked for while
    // it composed does not stop writing what it has done.
    if (exports[0].path)
        ExportFile{*exports[0].path};

    SweepResult result;
    {
        // Nothing for a sweep over within a moment.
        ProgressLine progress(stderr, std::chrono::milliseconds(500));
        SweepControl control;
        control.stopRequested = [] { return StopSignal() != 0; };
        control.progress = [&progress](std::uint64_t done, std::uint64_t total) {
            const int percent = total == 0 ? 100 : static_cast<int>(done * 100 / total);
            progress.Show(
                TrFormat("перебор: %1 из %2 комбинаций (%3%)",
                         {std::to_string(done), std::to_string(total), std::to_string(percent)}));
        };
        result = ComposeSweep(state, plan, control);
    }
    if (result.stopped)
        PrintMessage(
            TrFormat("перебор остановлен: сочинено %1 из %2 комбинаций",
                     {std::to_string(result.composed), std::to_string(result.combinations)}));

    // What is done is written even after a stop; the list is changed only
    // by a sweep that was not stopped, once its output and picture are
    // complete, so that a command that fails or is stopped leaves it as it
    // was.
    WriteOutput(options.json ? SweepJson(plan.grid, result) : SweepCsv(plan.grid, result));
    if (exports[0].path) {
        ExportFile svg(*exports[0].path);
        const std::string text = RollSvg(SweepPicture(state, plan.grid, result));
        svg.Write(text.data(), text.size());
        svg.Commit();
    }
    if (const int stoppedBy = StopSignal())
        return ExitCodeOfStop();
    if (appendCount > 0) {
        const std::vector<TMelod> melodies = MostNovel(result, appendCount);
        AppendMelodies(state, melodies);
        // The list's confirmation for each melody appended, as the window
        // gives it for each append.
        for (std::size_t i = 0; i < melodies.size(); ++i)
            PrintMessage(Tr(MelodyAppendedMessage));
    }
    return ExitOk;
}
