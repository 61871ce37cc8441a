// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/MelodyFiles.h"

#include <cstdint>

#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"

void ReadPosled(MelodyState& state) {
    TextFile& file = state.FilePosled;
    file.Reset();
    UseOpenFile(file, [&] {
        if (state.NomerPosled != 1) {
            file.Readln();
            state.NomerPosled = 2;
        }
        file.ReadIntegers(&state.Posled[1], MelodyLength);
    });
}

void ReadOutputMelod(MelodyState& state, const ShowMessageFn& showMessage) {
    TextFile& file = state.FileOut;
    file.Reset();
    std::int64_t count = 0;
    UseOpenFile(file, [&] {
        const std::int64_t wanted = state.NomerMelOutput;
        // A long list is first passed over on several threads at once, up
        // to shortly before the group asked for.
        count = file.FastForwardGroups(wanted < 0 ? INT64_MAX : wanted - 1, MelodyLength);
        while (!file.Eof() && count != wanted) {
            // Groups before the last one read are overwritten anyway; pass
            // over the plain ones quickly, so that a long list reads at
            // nearly the speed of its bytes.
            std::int64_t skippable = wanted < 0 ? INT64_MAX : wanted - 1 - count;
            if (skippable > 0) {
                std::int64_t skipped = file.SkipPlainGroups(skippable, MelodyLength);
                count += skipped;
                if (skipped > 0)
                    continue;
            }
            file.ReadIntegers(&state.OutputMelod[1], MelodyLength);
            ++count;
        }
    });
    // The list is closed, and so unlocked, before the message waits for the
    // user: other instances can append meanwhile.
    if (count < state.NomerMelOutput) {
        showMessage(NoSuchMelodyLastReadMessage);
        state.NomerMelOutput = static_cast<std::int32_t>(count);
    }
}

namespace {

// A line break and the melody's 64 notes in fields of width 3.
void WriteMelody(TextFile& file, const TMelod& melody) {
    file.Writeln();
    for (int p = 1; p <= MelodyLength; ++p) {
        // A note of three characters or more would touch the note before
        // it and merge with it when read back; one blank keeps them apart.
        int digits = static_cast<int>(IntToStr(melody[p]).size());
        file.WriteInteger(melody[p], digits >= 3 ? digits + 1 : 3);
    }
}

} // namespace

void AppendMelodNew(MelodyState& state) {
    AppendMelodies(state, {state.MelodNew});
}

void AppendMelodies(MelodyState& state, const std::vector<TMelod>& melodies) {
    TextFile& file = state.FileOut;
    file.Append();
    // The records are collected and written by Close with one call, which
    // takes back a part that reached the file when the rest failed.
    UseOpenFile(file, [&] {
        for (const TMelod& melody : melodies)
            WriteMelody(file, melody);
    });
}

ListMelodies ReadAllOutputMelodies(MelodyState& state) {
    TextFile& file = state.FileOut;
    ListMelodies list;
    try {
        file.Reset();
        UseOpenFile(file, [&] {
            TMelod melody{};
            while (!file.Eof()) {
                file.ReadIntegers(&melody[1], MelodyLength);
                list.melodies.push_back(melody);
            }
        });
    } catch (const EInOutError& error) {
        list.error = error;
    }
    return list;
}
