#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "FixtureFiles.h"
#include "MelodyFiles.h"
#include "MelodyText.h"
#include "MuzTypeUnit.h"
#include "TempWorkDir.h"
#include "ToneRecorder.h"

// Source melody m: playable notes in a pattern of its own, so that every
// melody sounds a different tone sequence.
inline TMelod SourceMelody(int m) {
    return MelodyOf([m](int p) { return 1 + (7 * m + 5 * p + (p * p) % 11) % 40; });
}

// The two melodies of the list file.
inline const TMelod ListMelody1 = MelodyOf([](int) { return 5; });
inline const TMelod ListMelody2 = MelodyOf([](int p) { return 13 + p % 12; });

// Composition order 1 is 1..64, order 2 is 1 followed by 64..2.
inline std::array<std::int32_t, MelodyLength + 1> Order(int number) {
    std::array<std::int32_t, MelodyLength + 1> order{};
    for (int s = 1; s <= MelodyLength; ++s)
        order[s] = number == 1 ? s : (s == 1 ? 1 : MelodyLength + 2 - s);
    return order;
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
        std::string input;
        for (int m = 1; m <= InputMelodyCount; ++m) {
            for (int p = 1; p <= MelodyLength; ++p)
                input += " " + std::to_string(SourceMelody(m)[p]);
            input += "\r\n";
        }
        WriteBytes(InputFileName, input);
        std::string orders;
        for (int number : {1, 2}) {
            for (int s = 1; s <= MelodyLength; ++s)
                orders += (s > 1 ? " " : "") + std::to_string(Order(number)[s]);
            orders += "\r\n";
        }
        WriteBytes(PosledFileName, orders);
        WriteBytes(OutputFileName, ListRecord(ListMelody1) + ListRecord(ListMelody2));
        StartUp(state);
    }

    TempWorkDir dir;
    MelodyState state;
    std::vector<std::string> messages;
    ShowMessageFn record = [this](const std::string& text) { messages.push_back(text); };
};
