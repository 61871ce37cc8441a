// SPDX-License-Identifier: GPL-3.0-or-later
// The new-melody section on the texts of its boxes: what is converted when,
// and what a text that does not convert leaves in effect.
#include "melody_data/IntegerText.h"
#include "melody_data/UserMessages.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/NewMelodySteps.h"

namespace {

RankTexts Ranks(std::initializer_list<const char*> texts) {
    RankTexts ranks;
    std::copy(texts.begin(), texts.end(), ranks.begin());
    return ranks;
}

// What happened, in order: the messages, the box told to show 1, and the
// moment the ranks were taken.
struct Trace {
    std::vector<std::string> events;
    ShowMessageFn message = [this](const std::string& m) { events.push_back("message: " + m); };
};

struct ConvertCase {
    const char* what;
    const char* minStat;
    RankTexts ranks;
    std::vector<std::string> events; // with "corrected" and "ranks taken"
    bool converts;
    std::int32_t minStatAfter;
    StepRanks ranksAfter;
};

TEST_F(StepsTest, MinStatIsConvertedAndCorrectedBeforeTheRanksAreTaken) {
    const std::string corrected = std::string("message: ") + MinStatBelowOneMessage;
    const RankTexts ones = ComposeTexts{}.ranks;
    const ConvertCase cases[] = {
        {"all ones", "1", ones, {"ranks taken"}, true, 1, {1, 1, 1, 1, 1, 1, 1}},
        {"ranks as typed",
         "4",
         Ranks({"2", "-3", "0", " +7", "1", "99", "5"}),
         {"ranks taken"},
         true,
         4,
         {2, -3, 0, 7, 1, 99, 5}},
        {"MinStat corrected",
         "0",
         ones,
         {corrected, "corrected", "ranks taken"},
         true,
         1,
         {1, 1, 1, 1, 1, 1, 1}},
        // The ranks are not taken: an open cell editor stays as it was.
        {"MinStat no number", "", ones, {}, false, 77, {}},
        {"rank no number after a correction",
         "-2",
         Ranks({"1", "1", "x", "1", "1", "1", "1"}),
         {corrected, "corrected", "ranks taken"},
         false,
         1,
         {}},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(c.what);
        Trace trace;
        state.MinStat = 77;
        auto convert = [&] {
            return ConvertComposeTexts(
                state, c.minStat,
                [&] {
                    trace.events.push_back("ranks taken");
                    return c.ranks;
                },
                trace.message, [&] { trace.events.push_back("corrected"); });
        };
        if (c.converts) {
            EXPECT_EQ(convert(), c.ranksAfter);
        } else {
            EXPECT_THROW(convert(), EConvertError);
        }
        EXPECT_EQ(trace.events, c.events);
        EXPECT_EQ(state.MinStat, c.minStatAfter);
        EXPECT_EQ(state.MelodNew, TMelod{}); // converting composes nothing
    }
}

TEST_F(StepsTest, ComposingFromTheDefaultTextsIsComposingOrderOneWithOnes) {
    MelodyState byNumbers;
    StartUp(byNumbers);
    ApplyOrder(byNumbers, 1);
    CorrectMinStat(byNumbers, 1, record);
    ComposeWithRanks(byNumbers, {1, 1, 1, 1, 1, 1, 1});

    ComposeFromTexts(state, ComposeTexts{}, record);
    EXPECT_EQ(state.MelodNew, byNumbers.MelodNew);
    EXPECT_EQ(state.NomerPosled, 1);
    EXPECT_EQ(state.MinStat, 1);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

TEST_F(StepsTest, ComposingFromTextsAppliesTheOrderThenMinStatThenTheRanks) {
    ComposeTexts texts;
    texts.order = "2";
    texts.minStat = "0";
    texts.ranks = Ranks({"1", "bad", "1", "1", "1", "1", "1"});
    EXPECT_THROW(ComposeFromTexts(state, texts, record), EConvertError);
    // The order and the correction took effect; nothing was composed.
    EXPECT_EQ(state.NomerPosled, 2);
    EXPECT_EQ(state.Posled, Order(2));
    EXPECT_EQ(state.MinStat, 1);
    EXPECT_EQ(messages, std::vector<std::string>{MinStatBelowOneMessage});
    EXPECT_EQ(state.MelodNew, TMelod{});

    // An order that does not convert stops before MinStat.
    messages.clear();
    texts.order = "";
    state.MinStat = 5;
    EXPECT_THROW(ComposeFromTexts(state, texts, record), EConvertError);
    EXPECT_EQ(state.MinStat, 5);
    EXPECT_EQ(messages, std::vector<std::string>{});
}

} // namespace
