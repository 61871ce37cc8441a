#include "Players.h"

namespace {

std::uint32_t AsRequest(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

void ToneReset(MelodyState& state) {
    state.ToneDur = UniformNoteDurationMs;
}

void PlayMelod(MelodyState& state, const TMelod& melody, ToneOutput& output) {
    for (int i = 1; i <= MelodyLength; ++i) {
        const std::int32_t note = melody[i];
        // A position that was never filled holds 0: like an empty BESM-4 slot it
        // makes no sound and takes no time, so an empty melody returns at once.
        if (note <= 0)
            continue;
        // The table ends at note 60. A higher note keeps its place in the rhythm
        // as a silent rest.
        if (note > NoteCount) {
            output.Rest(AsRequest(state.ToneDur));
            continue;
        }
        state.ToneFreq = state.NotaFreq[note];
        output.Tone(AsRequest(state.ToneFreq), AsRequest(state.ToneDur));
    }
}

void PlayBESM4Melod(MelodyState& state, ToneOutput& output) {
    const std::int32_t m = state.NomerBESM4;
    if (m < 1 || m > BESM4MelodyCount)
        return;
    for (int i = 1; i <= MelodyLength; ++i) {
        const std::int32_t note = state.BESM4Nota[m][i];
        if (note <= 0)
            continue;
        // The product wraps like the 32-bit arithmetic it stands for.
        const std::int32_t durationMs =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(state.BESM4Dlit[m][i]) *
                                      static_cast<std::uint32_t>(BESM4UnitMs));
        if (note > NoteCount) {
            state.ToneDur = durationMs;
            if (state.ToneDur != 0)
                output.Rest(AsRequest(state.ToneDur));
            continue;
        }
        state.ToneFreq = state.NotaFreq[note];
        state.ToneDur = durationMs;
        if (state.ToneDur != 0)
            output.Tone(AsRequest(state.ToneFreq), AsRequest(state.ToneDur));
    }
}

void PlayBESM4Sequence(MelodyState& state, ToneOutput& output) {
    for (std::int32_t m = 1; m <= BESM4MelodyCount; ++m) {
        state.NomerBESM4 = m;
        PlayBESM4Melod(state, output);
        output.Tone(SeparatorFrequencyHz, SeparatorDurationMs);
    }
}
