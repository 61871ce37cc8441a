// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "melody_data/MelodyFiles.h"
#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneRecorder.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

// Source melody m: playable notes in a pattern of its own, so that every
// melody sounds a different tone sequence.
inline TMelod SourceMelody(int m) {
    return MelodyOf([m](int p) { return 1 + (7 * m + 5 * p + (p * p) % 11) % 40; });
}

// The tone requests of a 64-note melody of playable notes at 400 ms each.
inline std::vector<ToneRecorder::Request> TonesOf(const MelodyState& state, const TMelod& melody) {
    std::vector<ToneRecorder::Request> tones;
    for (int p = 1; p <= MelodyLength; ++p)
        tones.push_back({state.NotaFreq[melody[p]], 400, false});
    return tones;
}

// The three melody files in a fresh working folder, the started state, and
// the messages of the steps written down instead of shown.
class StepsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        WriteMelodyFiles([](int m, int p) { return SourceMelody(m)[p]; });
        StartUp(state);
    }

    TempWorkDir dir;
    MelodyState state;
    std::vector<std::string> messages;
    ShowMessageFn record = [this](const std::string& text) { messages.push_back(text); };
};
