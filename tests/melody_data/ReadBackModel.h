// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>

#include "list_scan/PlainGroupScan.h"
#include "melody_data/EInOutError.h"
#include "melody_data/MelodyFiles.h"

// What reading back a melody gives, and the routine's steps done one integer
// at a time with nothing passed over: the yardstick for the fast read-back
// with either scanner of plain groups.
struct ReadBackOutcome {
    TMelod melody{};
    std::int32_t nomer = 0;
    int messages = 0;
    int errorCode = 0; // 0: no error
    bool operator==(const ReadBackOutcome&) const = default;
};

inline ReadBackOutcome ReadIntegerByInteger(std::int32_t asked, const TMelod& before) {
    ReadBackOutcome out;
    out.melody = before;
    out.nomer = asked;
    TextFile file;
    file.Assign(OutputFileName);
    file.Reset();
    try {
        std::int64_t count = 0;
        while (!file.Eof() && count != asked) {
            for (int p = 1; p <= MelodyLength; ++p)
                out.melody[p] = file.ReadInteger();
            ++count;
        }
        if (count < asked) {
            ++out.messages;
            out.nomer = static_cast<std::int32_t>(count);
        }
    } catch (const EInOutError& error) {
        out.errorCode = error.Code();
    }
    file.Abandon();
    return out;
}

// The routine as the program runs it, passing plain groups with `scanner`,
// and passing over a long list's start as `fastForward` says where given.
inline ReadBackOutcome
ReadWithTheRoutine(std::int32_t asked, const TMelod& before,
                   GroupScanner scanner = FastestGroupScanner(),
                   const TextFile::FastForwardSettings* fastForward = nullptr) {
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.FileOut.UseGroupScanner(scanner);
    if (fastForward != nullptr)
        state.FileOut.UseFastForward(*fastForward);
    state.OutputMelod = before;
    state.NomerMelOutput = asked;
    ReadBackOutcome out;
    try {
        ReadOutputMelod(state, [&](const std::string&) { ++out.messages; });
    } catch (const EInOutError& error) {
        out.errorCode = error.Code();
    }
    out.melody = state.OutputMelod;
    out.nomer = state.NomerMelOutput;
    if (state.FileOut.IsOpen())
        out.errorCode = -1; // a handle left open is a fault of its own
    return out;
}
