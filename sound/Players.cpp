// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/Players.h"

namespace {

// Turns tables of note numbers into Tone and Rest requests on a ToneOutput. SoundOfNote sorts each
// note before it may index NotaFreq. PlayMelod takes every length from ToneDur as it finds it,
// while PlayBESM4Melod overwrites ToneDur slot by slot, so ToneReset has to come between them to
// restore the uniform length.
std::uint32_t AsRequest(std::int32_t value) {
    return static_cast<std::uint32_t>(value);
}

} // namespace

NoteSound SoundOfNote(std::int32_t note) {
    // Negative notes count as empty too, so only 1 to NoteCount reach NotaFreq as an index.
    if (note <= 0)
        return NoteSound::None;
    return note > NoteCount ? NoteSound::Rest : NoteSound::Tone;
}

std::int32_t BESM4DurationMs(std::int32_t units) {
    // Multiplying as unsigned makes overflow wrap, where a signed product would be undefined; 3
    // units give 1200 ms.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(units) *
                                     static_cast<std::uint32_t>(BESM4UnitMs));
}

void ToneReset(MelodyState& state) {
    state.ToneDur = UniformNoteDurationMs;
}

void PlayMelod(MelodyState& state, const TMelod& melody, ToneOutput& output) {
    for (int i = 1; i <= MelodyLength; ++i) {
        // A stop ends the melody where it stands (PlaybackStop.h).
        if (output.Stopped())
            return;
        const std::int32_t note = melody[i];
        const NoteSound sound = SoundOfNote(note);
        if (sound == NoteSound::None)
            continue;
        if (sound == NoteSound::Rest) {
            output.Rest(AsRequest(state.ToneDur));
            continue;
        }
        state.ToneFreq = state.NotaFreq[note];
        output.Tone(AsRequest(state.ToneFreq), AsRequest(state.ToneDur));
    }
}

void PlayBESM4Melod(MelodyState& state, ToneOutput& output) {
    const std::int32_t m = state.NomerBESM4;
    // NomerBESM4 indexes both tables below, so a number outside 1 to BESM4MelodyCount plays
    // nothing.
    if (m < 1 || m > BESM4MelodyCount)
        return;
    for (int i = 1; i <= MelodyLength; ++i) {
        if (output.Stopped())
            return;
        const std::int32_t note = state.BESM4Nota[m][i];
        const NoteSound sound = SoundOfNote(note);
        if (sound == NoteSound::None)
            continue;
        const std::int32_t durationMs = BESM4DurationMs(state.BESM4Dlit[m][i]);
        if (sound == NoteSound::Rest) {
            state.ToneDur = durationMs;
            if (state.ToneDur != 0)
                output.Rest(AsRequest(state.ToneDur));
            continue;
        }
        state.ToneFreq = state.NotaFreq[note];
        state.ToneDur = durationMs;
        // A slot of zero duration makes no request, yet ToneFreq and ToneDur already hold its
        // values.
        if (state.ToneDur != 0)
            output.Tone(AsRequest(state.ToneFreq), AsRequest(state.ToneDur));
    }
}

void PlayBESM4Sequence(MelodyState& state, ToneOutput& output) {
    for (std::int32_t m = 1; m <= BESM4MelodyCount; ++m) {
        state.NomerBESM4 = m;
        PlayBESM4Melod(state, output);
        // A stop ends the whole sequence, not only the melody it came in.
        if (output.Stopped())
            return;
        // 10 Hz lies under ToneOutput's 37 Hz limit, so the separator is a pause of 2000 ms.
        output.Tone(SeparatorFrequencyHz, SeparatorDurationMs);
    }
}
