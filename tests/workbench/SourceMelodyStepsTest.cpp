// SPDX-License-Identifier: GPL-3.0-or-later
#include <limits>

#include "melody_data/UserMessages.h"
#include "sound/Players.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/SourceMelodySteps.h"

namespace {

constexpr std::int32_t Min32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t Max32 = std::numeric_limits<std::int32_t>::max();

// The number typed, the messages it brings and the source number that must be in the state
// afterwards.
struct SourceCase {
    std::int32_t number;
    std::vector<std::string> messages;
    std::int32_t chosen;
};

TEST_F(StepsTest, SourceNumberIsBroughtIntoOneToElevenWithItsMessage) {
    const SourceCase cases[] = {
        {0, {SourceBelowOneMessage}, 1},
        {-3, {SourceBelowOneMessage}, 1},
        {Min32, {SourceBelowOneMessage}, 1},
        {1, {}, 1},
        {7, {}, 7},
        {11, {}, 11},
        {12, {SourceAboveElevenMessage}, 11},
        {99999, {SourceAboveElevenMessage}, 11},
        {Max32, {SourceAboveElevenMessage}, 11},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.number);
        messages.clear();
        // A number no case expects, so a call that leaves the state untouched cannot pass.
        state.NomerMelInput = 4;
        const bool corrected = ChooseSourceMelody(state, c.number, record);
        EXPECT_EQ(messages, c.messages);
        // The result is true exactly when a message was shown, so a caller can tell a corrected
        // number from an accepted one.
        EXPECT_EQ(corrected, !c.messages.empty());
        EXPECT_EQ(state.NomerMelInput, c.chosen);
    }
}

TEST_F(StepsTest, SourceMelodyPlaysAfterTheToneReset) {
    // The two ends of the range and one number between them. None needs correcting, which is why
    // no message may be recorded by the end.
    for (std::int32_t number : {1, 6, 11}) {
        SCOPED_TRACE(number);
        ToneRecorder recorder;
        // Set before playing, so the check below fails unless PlaySourceMelody itself resets the
        // duration.
        state.ToneDur = 123;
        ChooseSourceMelody(state, number, record);
        PlaySourceMelody(state, recorder);
        EXPECT_EQ(state.ToneDur, UniformNoteDurationMs);
        EXPECT_EQ(recorder.requests, TonesOf(state, SourceMelody(number)));
    }
    EXPECT_EQ(messages, std::vector<std::string>{});
}

} // namespace
