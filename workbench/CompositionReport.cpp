// SPDX-License-Identifier: GPL-3.0-or-later
#include "workbench/CompositionReport.h"

#include "melody_data/IntegerText.h"
#include "synthesis/AgreementSets.h"
#include "texts/Language.h"

// Each accepted call appends one choice and overwrites stored, so after a step with fallbacks
// stored holds the value of the last choice, the one Decisive() returns. A call that is turned
// away leaves the record as it was, and a step with no recorded choice keeps Decides() false.
void CompositionRecorder::Chose(int step, int order, std::int32_t value,
                                std::int32_t winningScore) {
    StepReport& record = report_.steps[step];
    // The composer runs no choice at a step that names no position, so a
    // step has at most its first choice and two fallbacks.
    if (!IsPosition(state_.Posled[step]) ||
        record.choiceCount == static_cast<int>(record.choices.size()))
        return;
    record.choices[record.choiceCount++] = NoteChoice{order, value, winningScore};
    record.stored = value;
}

void CompositionRecorder::Shifted(std::int32_t shift) {
    report_.shift = shift;
}

// Call it while the composer's state is alive and MelodNew still holds this composition: the
// melody is read through the state_ reference now, not when the choices were recorded.
CompositionReport CompositionRecorder::Report() const {
    CompositionReport report = report_;
    report.melody = state_.MelodNew;
    // Every step names its entry of the order, also one that ran no choice.
    for (int step = 2; step <= MelodyLength; ++step) {
        report.steps[step].step = step;
        report.steps[step].position = state_.Posled[step];
    }
    for (int m = 1; m <= InputMelodyCount; ++m) {
        report.sources[m] = LongestSameIntervalRun(report.melody, state_.InputMelod[m]);
        // Set after the run is assigned, because that assignment replaces the whole entry and
        // would put the number back to 0.
        report.sources[m].melody = m;
    }
    return report;
}

// One pass with runStart at the first position of the current run. If the intervals into positions
// 2 and 3 agree and the one into 4 differs, the run 1..3 has length 3 and a new one starts at 4.
// Only intervals are compared, so a transposed copy counts as a copy.
SourceRun LongestSameIntervalRun(const TMelod& melody, const TMelod& source) {
    SourceRun best;
    int runStart = 1;
    for (int p = 2; p <= MelodyLength; ++p) {
        // Source notes may be any 32-bit number, so their intervals need 64 bits.
        const std::int64_t step = std::int64_t{melody[p]} - melody[p - 1];
        const std::int64_t sourceStep = std::int64_t{source[p]} - source[p - 1];
        if (step != sourceStep)
            runStart = p;
        // Strictly greater, so that the earliest of equally long runs is kept.
        if (p - runStart + 1 > best.length) {
            best.length = p - runStart + 1;
            best.start = runStart;
        }
    }
    return best;
}

const StepReport* DecidingStep(const CompositionReport& report, int position) {
    // Searched from the last step down, since a later step at the same position overwrites what an
    // earlier one stored. The pointer returned points into report and is valid only as long as it.
    for (int step = MelodyLength; step >= 2; --step) {
        const StepReport& record = report.steps[step];
        if (record.Decides() && record.position == position)
            return &record;
    }
    return nullptr;
}

namespace {

std::string ContextText(int order) {
    return TrFormat("контекст из %1", {NotesAfterFrom(order)});
}

std::string ScoreText(std::int32_t score) {
    return TrFormat("%1 из 11", {IntToStr(score)});
}

} // namespace

std::string NotesAfterFrom(int count) {
    // English says "1 note" where Russian says "1 ноты", "21 ноты".
    const bool singular =
        ProgramLanguage() == Language::English ? count == 1 : count % 10 == 1 && count % 100 != 11;
    return TrFormat(singular ? "%1 ноты" : "%1 нот", {IntToStr(count)});
}

std::string WhyText(const CompositionReport& report, int position) {
    const StepReport* record = DecidingStep(report, position);
    if (record == nullptr)
        return Tr(position == 1 ? "Начальная нота: 50 до сдвига"
                                : "Ни один шаг не выбирал эту позицию: 0 до сдвига");
    // DecidingStep returns only steps with at least one choice, so there is a last one to take.
    const NoteChoice& decisive = record->Decisive();
    std::string text =
        TrFormat("Шаг %1: %2, оценка %3",
                 {IntToStr(record->step), ContextText(decisive.order), ScoreText(decisive.score)});
    // Stops before the last choice, which the text already names: with three choices, entries 0
    // and 1 are listed as fallen.
    for (int i = 0; i + 1 < record->choiceCount; ++i) {
        const NoteChoice& fallen = record->choices[i];
        text += i == 0 ? Tr("; ниже MinStat: ") : std::string(", ");
        text += ContextText(fallen.order) + " (" + ScoreText(fallen.score) + ")";
    }
    return text;
}

bool IsCopiedPhrase(const SourceRun& run) {
    return run.length >= CopiedPhraseLength;
}

std::string CopiedPhraseText(const SourceRun& run) {
    return TrFormat("копирует фразу из %1 исходной мелодии %2, позиции %3\u2013%4",
                    {NotesAfterFrom(run.length), IntToStr(run.melody), IntToStr(run.start),
                     IntToStr(run.start + run.length - 1)});
}
