// SPDX-License-Identifier: GPL-3.0-or-later
// "varnel explain": compose exactly as "varnel compose" does and show, step
// by step, why each note is what it is; --json for programs, a table for
// people.
#include <string>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "melody_data/IntegerText.h"
#include "texts/Language.h"
#include "workbench/CompositionReport.h"
#include "workbench/MelodyFigures.h"
#include "workbench/NewMelodySteps.h"

namespace {

std::string JsonNumbers(const TMelod& melody) {
    std::string text = "[";
    for (int p = 1; p <= MelodyLength; ++p)
        text.append(p > 1 ? "," : "").append(IntToStr(melody[p]));
    return text + "]";
}

// One object on one line, compact (no blanks), keys in a fixed order.
std::string Json(const CompositionReport& report) {
    std::string text = "{\"melody\":" + JsonNumbers(report.melody) +
                       ",\"shift\":" + IntToStr(report.shift) + ",\"steps\":[";
    for (int s = 2; s <= MelodyLength; ++s) {
        const StepReport& step = report.steps[s];
        text += (s > 2 ? ",{" : "{");
        text += "\"step\":" + IntToStr(s) + ",\"position\":" + IntToStr(step.position) +
                ",\"choices\":[";
        for (int i = 0; i < step.choiceCount; ++i) {
            const NoteChoice& choice = step.choices[i];
            text += (i > 0 ? ",{" : "{");
            text += "\"order\":" + IntToStr(choice.order) + ",\"value\":" + IntToStr(choice.value) +
                    ",\"score\":" + IntToStr(choice.score) + "}";
        }
        text += "],\"stored\":" + (step.Decides() ? IntToStr(step.stored) : "null") + "}";
    }
    text += "],\"sources\":[";
    for (int m = 1; m <= InputMelodyCount; ++m) {
        const SourceRun& run = report.sources[m];
        text += (m > 1 ? ",{" : "{");
        text += "\"melody\":" + IntToStr(m) + ",\"longest_run\":" + IntToStr(run.length) +
                ",\"start\":" + IntToStr(run.start) + "}";
    }
    return text + "]}\n";
}

// text right-aligned in a column of `width` characters; the columns hold
// digits and the dash, whose byte counts are their widths but for the dash.
std::string Column(const std::string& text, int width, int shownWidth) {
    return std::string(width > shownWidth ? width - shownWidth : 0, ' ') + text;
}

std::string Column(const std::string& digits, int width) {
    return Column(digits, width, static_cast<int>(digits.size()));
}

std::string Tried(const StepReport& step) {
    if (!step.Decides())
        return Tr("позиция вне 1..64, ничего не записано");
    std::string text;
    for (int i = 0; i < step.choiceCount; ++i) {
        const NoteChoice& choice = step.choices[i];
        text += (i > 0 ? ", " : "") + IntToStr(choice.order) + " \u2192 " + IntToStr(choice.value) +
                " (" + IntToStr(choice.score) + ")";
    }
    return text;
}

std::string Table(const CompositionReport& report) {
    std::string text = TrFormat("Мелодия: %1", {JoinNotes(report.melody)}) + "\n\n";
    // The columns below are as wide as the Russian headings; the English
    // ones are written to the same widths.
    // clang-format off
    text += Tr("Шаг  Позиция  Записано  Что пробовали: порядок контекста \u2192 значение (оценка из 11)") + "\n";
    // clang-format on
    for (int s = 2; s <= MelodyLength; ++s) {
        const StepReport& step = report.steps[s];
        const std::string stored =
            step.Decides() ? Column(IntToStr(step.stored), 8) : Column("\u2014", 8, 1);
        text += Column(IntToStr(s), 3) + "  " + Column(IntToStr(step.position), 7) + "  " + stored +
                "  " + Tried(step) + "\n";
    }
    text.append("\n")
        .append(TrFormat("Сдвиг: %1 к каждой ноте, чтобы самая низкая стала 1",
                         {std::string(report.shift > 0 ? "+" : "") + IntToStr(report.shift)}))
        .append("\n\n");
    for (int m = 1; m <= InputMelodyCount; ++m)
        text += SourceLine(report.sources[m]) + "\n";
    return text;
}

} // namespace

int RunExplain(const Args& args) {
    const ComposeOptions options = ParseComposeOptionsWithJson(args, 0, Usage("explain"));
    MelodyState state;
    StartUpOrReport(state);
    CompositionRecorder recorder(state);
    ComposeFromOptions(state, options, &recorder);
    const CompositionReport report = recorder.Report();
    // Printed before the append, as "compose" does: output that cannot be
    // written fails the command with the list unchanged.
    WriteOutput(options.json ? Json(report) : Table(report));
    if (options.append)
        AppendNewMelody(state, PrintMessage);
    return ExitOk;
}
