// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <ostream>
#include <string>

#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/RoutineOutcome.h"

// The four routines that open a melody file, for tests that put each of them
// through the same situation.
enum class Routine { StartUpLoad, ReadOrders, ReadList, AppendToList };

inline const char* NameOf(Routine routine) {
    switch (routine) {
    case Routine::StartUpLoad:
        return "StartUp";
    case Routine::ReadOrders:
        return "ReadPosled";
    case Routine::ReadList:
        return "ReadOutputMelod";
    case Routine::AppendToList:
        return "AppendMelodNew";
    }
    return "?";
}

inline void PrintTo(Routine routine, std::ostream* os) {
    *os << NameOf(routine);
}

// The file the routine opens.
inline const char* FileOf(Routine routine) {
    switch (routine) {
    case Routine::StartUpLoad:
        return InputFileName;
    case Routine::ReadOrders:
        return PosledFileName;
    case Routine::ReadList:
    case Routine::AppendToList:
        return OutputFileName;
    }
    return "?";
}

// Runs the routine on a fresh state, asking for melody 1 of the list and
// appending a melody of 1..64, and says what came of it (RoutineOutcome.h).
inline std::string OutcomeOf(Routine routine) {
    MelodyState state;
    state.FileIn.Assign(InputFileName);
    state.FileOut.Assign(OutputFileName);
    state.FilePosled.Assign(PosledFileName);
    state.NomerMelOutput = 1;
    state.NomerPosled = 1;
    for (int p = 1; p <= MelodyLength; ++p)
        state.MelodNew[p] = p;
    std::string outcome = OutcomeOf([&] {
        switch (routine) {
        case Routine::StartUpLoad:
            StartUp(state);
            break;
        case Routine::ReadOrders:
            ReadPosled(state);
            break;
        case Routine::ReadList:
            ReadOutputMelod(state, [](const std::string&) {});
            break;
        case Routine::AppendToList:
            AppendMelodNew(state);
            break;
        }
    });
    if (state.FileIn.IsOpen() || state.FileOut.IsOpen() || state.FilePosled.IsOpen())
        outcome += ", a handle left open";
    return outcome;
}
