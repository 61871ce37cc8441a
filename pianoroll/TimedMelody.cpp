// SPDX-License-Identifier: GPL-3.0-or-later
#include "pianoroll/TimedMelody.h"

#include "sound/Players.h"
#include "texts/Language.h"

namespace {

// Turns melodies held in MelodyState into timed notes with titles, ready to be laid out as rolls.
// One running length serves as the clock: a sounding note starts at the length so far, and its
// duration is then added. That keeps notes in time order without overlap, which NoteSoundingAt
// relies on for its binary search. The 64-note melodies share one fixed duration, while the BESM-4
// ones take theirs from a table beside the notes.
TimedMelody TimedMelod(const MelodyState& state, std::string title, std::string settings,
                       const TMelod& melody) {
    TimedMelody shown{std::move(title), std::move(settings), {}, 0};
    // Every 64-note melody is played after the tone reset.
    const auto durationMs = static_cast<std::uint32_t>(UniformNoteDurationMs);
    for (int position = 1; position <= MelodyLength; ++position) {
        const std::int32_t note = melody[position];
        const NoteSound sound = SoundOfNote(note);
        // None takes no time at all, so later notes move up. A value that is neither None nor Tone
        // still advances the clock and leaves a gap: tone, silence, tone puts the second tone at
        // twice durationMs.
        if (sound == NoteSound::None)
            continue;
        // The start is read from lengthMs before this note's duration is added. NotaFreq is
        // indexed only once the note is known to be a Tone.
        if (sound == NoteSound::Tone)
            shown.notes.push_back(
                {position, note, state.NotaFreq[note], shown.lengthMs, durationMs});
        shown.lengthMs += durationMs;
    }
    return shown;
}

} // namespace

std::string TimedMelody::TitleLine() const {
    return settings.empty() ? title : title + ": " + settings;
}

TimedMelody TimedSourceMelody(const MelodyState& state) {
    const std::int32_t number = state.NomerMelInput;
    // Before a number has been chosen there is no melody to show.
    const TMelod none{};
    // The range test comes before InputMelod is indexed; a number outside it keeps its title but
    // is paired with the blank melody.
    return TimedMelod(state, TrFormat("Исходная мелодия %1", {std::to_string(number)}), "",
                      number >= 1 && number <= InputMelodyCount ? state.InputMelod[number] : none);
}

TimedMelody TimedListMelody(const MelodyState& state) {
    return TimedListMelody(state, state.NomerMelOutput, state.OutputMelod);
}

TimedMelody TimedListMelody(const MelodyState& state, std::int32_t number, const TMelod& melody) {
    return TimedMelod(state, TrFormat("Мелодия %1 из списка", {std::to_string(number)}), "",
                      melody);
}

TimedMelody TimedMelodyTitled(const MelodyState& state, std::string title, std::string settings,
                              const TMelod& melody) {
    return TimedMelod(state, std::move(title), std::move(settings), melody);
}

std::string SettingsLine(const ComposeTexts& settings) {
    std::string line =
        TrFormat("последовательность %1, MinStat %2, № max", {settings.order, settings.minStat});
    for (const std::string& rank : settings.ranks)
        line.append(" ").append(rank);
    return line;
}

TimedMelody TimedNewMelody(const MelodyState& state) {
    ComposeTexts settings{std::to_string(state.NomerPosled), std::to_string(state.MinStat), {}};
    // The ranks the user gives, steps 2 to 8; every other step takes rank 1.
    for (int i = 0; i < RankedStepCount; ++i)
        settings.ranks[i] = std::to_string(state.NomerMax[FirstRankedStep + i]);
    return TimedMelod(state, Tr("Новая мелодия"), SettingsLine(settings), state.MelodNew);
}

TimedMelody TimedBESM4Melody(const MelodyState& state, int number) {
    TimedMelody shown{TrFormat("БЭСМ-4, мелодия %1", {std::to_string(number)}), "", {}, 0};
    // An unknown number gives a titled melody with no notes and length 0, before either table is
    // indexed.
    if (number < 1 || number > BESM4MelodyCount)
        return shown;
    for (int slot = 1; slot <= MelodyLength; ++slot) {
        const std::int32_t note = state.BESM4Nota[number][slot];
        const NoteSound sound = SoundOfNote(note);
        if (sound == NoteSound::None)
            continue;
        const auto durationMs =
            static_cast<std::uint32_t>(BESM4DurationMs(state.BESM4Dlit[number][slot]));
        // A slot of no duration is not requested at all.
        if (durationMs == 0)
            continue;
        // The slot is stored as the position, so after skipped or silent slots it differs from the
        // note's index in notes.
        if (sound == NoteSound::Tone)
            shown.notes.push_back({slot, note, state.NotaFreq[note], shown.lengthMs, durationMs});
        shown.lengthMs += durationMs;
    }
    return shown;
}

std::vector<TimedMelody> TimedBESM4Sequence(const MelodyState& state) {
    std::vector<TimedMelody> melodies;
    for (int number = 1; number <= BESM4MelodyCount; ++number)
        melodies.push_back(TimedBESM4Melody(state, number));
    return melodies;
}

std::string BESM4SequenceTitle() {
    return Tr("БЭСМ-4, мелодии 1–4");
}

std::string NoteName(std::int32_t note) {
    static const char* const names[12] = {"C",  "C#", "D",  "D#", "E",  "F",
                                          "F#", "G",  "G#", "A",  "A#", "B"};
    // Note 1 is A3, nine semitones above C3; the octave number changes at C,
    // as pianists count it. Computed in 64 bits so that any integer has a name.
    const std::int64_t fromC3 = static_cast<std::int64_t>(note) - 1 + 9;
    // Division rounds down, also below C3. Note 13 gives fromC3 21, octave 1, remainder 9: A4.
    // Note -9 gives -1, octave -1, remainder 11: B2. Plain division would give octave 0 there and
    // index names at -1.
    const std::int64_t octaves = fromC3 >= 0 ? fromC3 / 12 : (fromC3 - 11) / 12;
    return names[fromC3 - octaves * 12] + std::to_string(3 + octaves);
}
