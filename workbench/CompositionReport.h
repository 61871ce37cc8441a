// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "synthesis/CompositionObserver.h"

// Why each note of a composed melody is what it is: every step's choices as
// the composer made them, the final shift, and how long the new melody moves
// exactly as each source melody does. varnel explain prints it; a melody view
// can show WhyText as a note's tooltip.

// One choice of a step: the context order (1, 2 or 3), the value it took and
// its winning score after rank selection (0..11, or, when the rank is 0 or
// less, the score left over from the last choice that ran: a step that names
// no position runs none).
struct NoteChoice {
    int order = 0;
    std::int32_t value = 0;
    std::int32_t score = 0;
};

// One step 2..64 of the composition order.
struct StepReport {
    int step = 0;
    std::int32_t position = 0; // Posled[step]; outside 1..64 it names no position
    // The choices in the order they ran: the first one, then each fallback
    // that its score below MinStat brought. None when the step names no
    // position: the composer has nothing to decide there and runs no choice.
    int choiceCount = 0;
    std::array<NoteChoice, 3> choices{};
    std::int32_t stored = 0; // MelodNew[position] after the step, before the shift

    bool Decides() const { return choiceCount > 0; }
    // The choice whose value was stored; the ones before it fell back.
    const NoteChoice& Decisive() const { return choices[choiceCount - 1]; }
};

// The longest run of positions start..start+length-1 over which the new
// melody moves by the same intervals as source melody `melody` at the same
// positions: new[i+1] - new[i] == source[i+1] - source[i] for i in
// start..start+length-2. A single note is a run of 1; of equally long runs
// the earliest counts.
struct SourceRun {
    int melody = 0;
    int length = 1;
    int start = 1;
};

struct CompositionReport {
    TMelod melody{};                                       // the finished melody, after the shift
    std::int32_t shift = 0;                                // what the shift added to every note
    std::array<StepReport, MelodyLength + 1> steps{};      // steps 2..64
    std::array<SourceRun, InputMelodyCount + 1> sources{}; // source melodies 1..11
};

// Fills a report from one composition: pass it to ComposeWithRanks (or
// ComposeMelodNewObserved), then take Report once the composition has returned.
// One recorder serves one composition.
class CompositionRecorder final : public CompositionObserver {
  public:
    explicit CompositionRecorder(const MelodyState& state) : state_(state) {}

    void Chose(int step, int order, std::int32_t value, std::int32_t winningScore) override;
    void Shifted(std::int32_t shift) override;

    // The recorded steps with the finished melody and its source runs.
    CompositionReport Report() const;

  private:
    const MelodyState& state_;
    CompositionReport report_;
};

SourceRun LongestSameIntervalRun(const TMelod& melody, const TMelod& source);

// The step whose choice stands at `position` (1..64): the last one that
// decided it, or nullptr when no step did (position 1 then keeps the seed,
// every other position 0).
const StepReport* DecidingStep(const CompositionReport& report, int position);

// One line in Russian for a note's tooltip: the step that decided it, the
// order of the deciding context with its score out of 11, and the orders
// that fell back before it.
std::string WhyText(const CompositionReport& report, int position);

// A run this long or longer is a phrase copied from its source melody.
constexpr int CopiedPhraseLength = 8;
bool IsCopiedPhrase(const SourceRun& run);
// "копирует фразу из 12 нот исходной мелодии 3, позиции 17–28".
std::string CopiedPhraseText(const SourceRun& run);

// "1 ноты", "3 нот", "21 ноты": a count of notes after "из".
std::string NotesAfterFrom(int count);
