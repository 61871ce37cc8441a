// SPDX-License-Identifier: GPL-3.0-or-later
// The account of a composition that varnel explain prints and the melody
// view's tooltips show: recorded by an observer of the shipped composer, it
// must be exactly what the literal composer writes down as it goes, and the
// observer must change nothing about the composition.
#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <ostream>
#include <string>

#include "synthesis/Composer.h"
#include "tests/support/RandomCases.h"
#include "tests/synthesis/LiteralComposer.h"
#include "tests/synthesis/StateDifferences.h"
#include "workbench/CompositionReport.h"

namespace {

// Where the report and the literal composer's notes part, or "".
std::string ReportDifferences(const CompositionReport& report, const TMelod& literalMelody,
                              const literal::Explanation& written) {
    std::string out;
    // Both sides are widened to long long, so notes, scores, counts and flags all go through one
    // comparison. The size is tested before a line is added: once the text holds 600 characters
    // nothing more is appended, so a melody that differs throughout still gives a short failure
    // message.
    auto note = [&](const std::string& what, long long a, long long b) {
        if (a != b && out.size() < 600)
            out += what + ": " + std::to_string(a) + " (literal " + std::to_string(b) + ")\n";
    };
    for (int p = 1; p <= MelodyLength; ++p)
        note("melody[" + std::to_string(p) + "]", report.melody[p], literalMelody[p]);
    note("shift", report.shift, written.shift);
    // The record of step s stands at index s in both accounts, and the comparison begins with step
    // 2; indexes 0 and 1 are not looked at.
    for (int s = 2; s <= MelodyLength; ++s) {
        const StepReport& got = report.steps[s];
        const literal::Step& want = written.steps[s];
        const std::string at = "step " + std::to_string(s) + " ";
        note(at + "number", got.step, s);
        note(at + "position", got.position, want.position);
        note(at + "choices", got.choiceCount, static_cast<long long>(want.choices.size()));
        // Bounded by both counts: when they differ, the line above has already noted it, and the
        // loop compares the choices both sides have without reading past the shorter list.
        for (int i = 0; i < got.choiceCount && i < static_cast<int>(want.choices.size()); ++i) {
            const std::string which = at + "choice " + std::to_string(i + 1) + " ";
            note(which + "order", got.choices[i].order, want.choices[i].order);
            note(which + "value", got.choices[i].value, want.choices[i].value);
            note(which + "score", got.choices[i].score, want.choices[i].score);
        }
        note(at + "stores", got.Decides(), want.stored.has_value());
        // A step that stored nothing has no literal value to compare with, and reading an empty
        // optional would be undefined.
        if (want.stored)
            note(at + "stored", got.stored, *want.stored);
    }
    return out;
}

class ReportAgainstLiteral : public testing::TestWithParam<RandomSuite> {};

// Each case composes one to three times on the same states, so that the
// winning score carried from one composition to the next is covered too.
TEST_P(ReportAgainstLiteral, RecordsWhatTheLiteralComposerWritesDown) {
    const RandomSuite& suite = GetParam();
    // The seed depends only on the suite's order and source kinds, so a failing case comes back on
    // every run. The factor 31 keeps pairs apart that a plain sum would merge, such as (1, 2) and
    // (2, 1).
    CaseRandom rnd(0xE4B1A1Au + static_cast<std::uint64_t>(suite.order) * 31 +
                   static_cast<std::uint64_t>(suite.sources));
    for (int n = 0; n < suite.cases; ++n) {
        // Three states get the same inputs: observed is composed with the recorder attached, plain
        // by the same composer without it, and slow by the literal composer that writes its notes.
        MelodyState observed;
        MakeSources(rnd, observed, suite.sources);
        MakeOrder(rnd, observed, suite.order);
        MelodyState plain;
        MelodyState slow;
        // The source melodies are shared once per case and stay for all of its compositions.
        plain.InputMelod = slow.InputMelod = observed.InputMelod;
        const int compositions = rnd.In(1, 3);
        for (int k = 1; k <= compositions; ++k) {
            // The first composition uses the order made above. A later one sometimes gets a new
            // order, and otherwise repeats the old one with fresh ranks and a fresh MinStat.
            if (k > 1 && rnd.OneIn(3))
                MakeOrder(rnd, observed, suite.order);
            MakeRanks(rnd, observed, suite.order);
            observed.MinStat = SomeMinStat(rnd);
            // Only the inputs are copied across. Whatever else a composition left in a state stays
            // there, so each composer goes on from its own leftovers; copying whole states would
            // hide a difference in what is carried over.
            plain.Posled = slow.Posled = observed.Posled;
            plain.NomerMax = slow.NomerMax = observed.NomerMax;
            plain.MinStat = slow.MinStat = observed.MinStat;

            // A new recorder for each composition, made before composing starts and asked for its
            // report afterwards, so that no steps of an earlier composition are mixed in.
            CompositionRecorder recorder(observed);
            ComposeMelodNewObserved(observed, recorder);
            ComposeMelodNew(plain);
            literal::Explanation written;
            literal::ComposeAndWriteDown(slow, written);

            const std::string where = RandomSuiteName(suite) + ", case " + std::to_string(n) +
                                      ", composition " + std::to_string(k) + ":\n";
            // The observer's effect on the composition is checked before the account: if the two
            // states part here, the report describes a different composition and comparing it
            // would mislead.
            const std::string changed =
                ComposedStateDifferences(observed, plain, "without observer");
            ASSERT_TRUE(changed.empty()) << where << changed;
            const CompositionReport report = recorder.Report();
            const std::string diff = ReportDifferences(report, slow.MelodNew, written);
            // ASSERT ends the whole test at the first difference, since the next composition would
            // start from states that no longer match.
            ASSERT_TRUE(diff.empty()) << where << diff;
            // Every note is what its deciding step stored, moved by the shift.
            for (int p = 1; p <= MelodyLength; ++p) {
                // A position that no step decided gives a null pointer and is passed over, as
                // there is no stored value to hold its note against.
                if (const StepReport* step = DecidingStep(report, p)) {
                    ASSERT_EQ(report.melody[p], step->stored + report.shift) << where << p;
                }
            }
        }
    }
}

// Fewer cases than the composer's own comparison: that one covers the
// melodies, this one the account of them.
const RandomSuite suites[] = {
    {SourceKind::Tunes, OrderKind::PermutationFromOne, 12},
    {SourceKind::Tunes, OrderKind::Repeats, 8},
    {SourceKind::Tunes, OrderKind::Anything, 8},
    {SourceKind::Tunes, OrderKind::FewPositions, 300},
    {SourceKind::WideIntervals, OrderKind::FewPositions, 150},
    {SourceKind::Extremes, OrderKind::Anything, 5},
    {SourceKind::Extremes, OrderKind::FewPositions, 100},
    {SourceKind::NearCopies, OrderKind::PermutationFromOne, 8},
    {SourceKind::NearCopies, OrderKind::FewPositions, 150},
    {SourceKind::Tunes, OrderKind::OutsideThenRankZero, 300},
    {SourceKind::NearCopies, OrderKind::OutsideThenRankZero, 150},
};

// Each row of suites becomes a test of its own, named by RandomSuiteTestName, so one failing
// combination does not stop the others.
INSTANTIATE_TEST_SUITE_P(Cases, ReportAgainstLiteral, testing::ValuesIn(suites),
                         RandomSuiteTestName);

// A new melody whose intervals vary, and a source melody that moves as it
// does, a fifth higher, except over the intervals listed (interval i runs
// from position i to i + 1).
struct RunCase {
    const char* what;
    std::initializer_list<int> differing;
    bool allDiffer;
    int length;
    int start;
};

TEST(LongestSameIntervalRun, FindsTheLongestRunAndTheEarliestOfEqualOnes) {
    TMelod melody{};
    // The notes run 25, 30, 24, 29 and so on: every interval is +5 or -6, and none is zero.
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] = 20 + (p * 5) % 11;
    for (const RunCase& c : {
             // Lengths count notes, not intervals: 63 equal intervals make a run of 64 notes, and
             // no equal interval still gives a run of one note at position 1. With intervals 10
             // and 20 differing, the runs are 1 to 10, 11 to 20 and 21 to 64, so the answer is 44
             // notes from position 21.
             RunCase{"full copy", {}, false, 64, 1},
             RunCase{"no interval alike", {}, true, 1, 1},
             RunCase{"two halves: the earlier", {32}, false, 32, 1},
             RunCase{"a later, longer run", {10, 20}, false, 44, 21},
             RunCase{"a run in the middle", {5, 13, 21, 50}, false, 29, 22},
             RunCase{"ties of three: the first", {8, 16, 24, 32, 40, 48, 56}, false, 8, 1},
             RunCase{"a run to the end",
                     {3, 7, 11, 15, 19, 23, 27, 31, 35, 39, 43, 47, 51, 55, 59},
                     false,
                     5,
                     60},
             RunCase{"every second interval",
                     {2,  4,  6,  8,  10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30, 32,
                      34, 36, 38, 40, 42, 44, 46, 48, 50, 52, 54, 56, 58, 60, 62},
                     false,
                     2,
                     1},
         }) {
        TMelod source{};
        source[1] = melody[1] + 7;
        for (int i = 1; i < MelodyLength; ++i) {
            bool differs = c.allDiffer;
            for (int d : c.differing)
                differs = differs || d == i;
            // The extra semitone also lifts every later note, because each is built on the one
            // before. So only interval i differs and the intervals after it match again; raising a
            // single note would have spoiled two.
            source[i + 1] = source[i] + (melody[i + 1] - melody[i]) + (differs ? 1 : 0);
        }
        const SourceRun run = LongestSameIntervalRun(melody, source);
        EXPECT_EQ(run.length, c.length) << c.what;
        EXPECT_EQ(run.start, c.start) << c.what;
    }
}

// Source notes may be any 32-bit number: an interval that only wraps round
// to the new melody's is not the same interval.
TEST(LongestSameIntervalRun, ComparesIntervalsWithoutWrapping) {
    TMelod melody{};
    TMelod source{};
    for (int p = 1; p <= MelodyLength; ++p) {
        // Interval 31 is the only one that is not zero in either melody: -1 here, 4294967295 in
        // the source. Taken as equal, it would give one run of 64 notes. Kept apart, it leaves 31
        // notes from position 1 and 33 from position 32, and the longer one wins.
        melody[p] = p <= 31 ? 40 : 39;
        source[p] = p <= 31 ? INT_MIN : INT_MAX; // INT_MAX - INT_MIN wraps to -1 in 32 bits
    }
    const SourceRun run = LongestSameIntervalRun(melody, source);
    EXPECT_EQ(run.length, 33);
    EXPECT_EQ(run.start, 32);
}

StepReport Step(int step, std::int32_t position, std::initializer_list<NoteChoice> choices) {
    StepReport record;
    record.step = step;
    record.position = position;
    // Choices go in as they were tried, the deciding one last, as the expected texts below show.
    for (const NoteChoice& choice : choices)
        record.choices[record.choiceCount++] = choice;
    // With no choices there is none to be decisive, so stored keeps its initial value.
    if (record.choiceCount > 0)
        record.stored = record.Decisive().value;
    return record;
}

TEST(WhyText, NamesTheDecidingStepItsOrderScoreAndFallbacks) {
    CompositionReport report;
    report.steps[2] = Step(2, 2, {{1, 52, 4}});
    report.steps[5] = Step(5, 7, {{3, 55, 7}});
    // Each choice is order, value, score. Orders 3 and 2 scored 2 and 1 and were given up, so
    // order 1 with score 4 decides; the text names it first and then the two abandoned ones in the
    // order tried.
    report.steps[12] = Step(12, 9, {{3, 60, 2}, {2, 58, 1}, {1, 57, 4}});
    report.steps[13] = Step(13, 11, {{3, 61, 1}, {2, 59, 5}});
    // Step 5 chose position 7 as well, and the later step must win, since its note replaced the
    // earlier one.
    report.steps[20] = Step(20, 7, {{3, 50, 0}, {2, 49, 11}}); // position 7 again
    report.steps[21] = Step(21, 70, {});                       // names no position
    const struct {
        int position;
        int step; // 0: none
        const char* text;
    } cases[] = {
        {2, 2, "Шаг 2: контекст из 1 ноты, оценка 4 из 11"},
        {9, 12,
         "Шаг 12: контекст из 1 ноты, оценка 4 из 11; ниже MinStat: контекст из 3 нот (2 из 11), "
         "контекст из 2 нот (1 из 11)"},
        {11, 13,
         "Шаг 13: контекст из 2 нот, оценка 5 из 11; ниже MinStat: контекст из 3 нот (1 из 11)"},
        {7, 20,
         "Шаг 20: контекст из 2 нот, оценка 11 из 11; ниже MinStat: контекст из 3 нот (0 из 11)"},
        {1, 0, "Начальная нота: 50 до сдвига"},
        {64, 0, "Ни один шаг не выбирал эту позицию: 0 до сдвига"},
    };
    for (const auto& c : cases) {
        const StepReport* step = DecidingStep(report, c.position);
        // A null result is turned into 0, which no real step uses, to match the table's mark for
        // no step.
        EXPECT_EQ(step == nullptr ? 0 : step->step, c.step) << c.position;
        EXPECT_EQ(WhyText(report, c.position), c.text) << c.position;
    }
}

TEST(CopiedPhrase, FromEightNotesOnAndWordedInRussian) {
    // A run is source number, length, start. The last position is start + length - 1, so 12 notes
    // from 17 end at 28. Eight notes are the least that count as copied, yet the seven-note run
    // still gets its wording.
    const struct {
        SourceRun run;
        bool copied;
        const char* text;
    } cases[] = {
        {{3, 12, 17}, true, "копирует фразу из 12 нот исходной мелодии 3, позиции 17–28"},
        {{11, 8, 57}, true, "копирует фразу из 8 нот исходной мелодии 11, позиции 57–64"},
        {{1, 21, 2}, true, "копирует фразу из 21 ноты исходной мелодии 1, позиции 2–22"},
        {{5, 64, 1}, true, "копирует фразу из 64 нот исходной мелодии 5, позиции 1–64"},
        {{2, 7, 1}, false, "копирует фразу из 7 нот исходной мелодии 2, позиции 1–7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsCopiedPhrase(c.run), c.copied) << c.text;
        EXPECT_EQ(CopiedPhraseText(c.run), c.text);
    }
    // The Russian noun follows the last digit, so 21 and 31 take the singular form, but 11 is an
    // exception and takes the plural.
    EXPECT_EQ(NotesAfterFrom(11), "11 нот");
    EXPECT_EQ(NotesAfterFrom(31), "31 ноты");
}

} // namespace
