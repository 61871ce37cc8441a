// SPDX-License-Identifier: GPL-3.0-or-later
// Each target pairs with its section's play step, its picture and its
// export labels.
#include "workbench/MelodyTargets.h"
#include "sound/Players.h"
#include "tests/workbench/StepsFixture.h"
#include "workbench/ListMelodySteps.h"
#include "workbench/NewMelodySteps.h"
#include "workbench/SourceMelodySteps.h"

namespace {

// One target with what must belong to it: the play step of its section, the titles in its picture
// and the comment of its export.
struct TargetCase {
    const char* what;
    MelodyTarget target;
    void (*play)(MelodyState&, ToneOutput&); // the section's own step
    std::vector<std::string> titles;
    std::string comment;
};

class TargetsTest : public StepsTest {
  protected:
    void SetUp() override {
        // The base part goes first, because it writes the melody files and starts the state that
        // the next three steps work on. Together they give the source, list and new targets a
        // melody to play.
        StepsTest::SetUp();
        ChooseSourceMelody(state, 3, record);
        ReadListMelody(state, 2, record);
        ComposeFromTexts(state, ComposeTexts{}, record);
    }
};

TEST_F(TargetsTest, EachTargetPlaysDrawsAndLabelsItsOwnMelody) {
    // What default ComposeTexts turn into, as the export comment words it. The new melody alone
    // carries it, being the one composed from settings.
    const std::string settings = "последовательность 1, MinStat 1, № max 1 1 1 1 1 1 1";
    const TargetCase cases[] = {
        {"source", MelodyTarget::Source, PlaySourceMelody, {"Исходная мелодия 3"}, ""},
        {"list", MelodyTarget::List, PlayListMelody, {"Мелодия 2 из списка"}, ""},
        {"new", MelodyTarget::New, PlayNewMelody, {"Новая мелодия"}, settings},
        {"besm4",
         MelodyTarget::BESM4,
         PlayBESM4Sequence,
         {"БЭСМ-4, мелодия 1", "БЭСМ-4, мелодия 2", "БЭСМ-4, мелодия 3", "БЭСМ-4, мелодия 4"},
         ""},
    };
    for (const TargetCase& c : cases) {
        SCOPED_TRACE(c.what);
        ToneRecorder byTarget;
        ToneRecorder bySection;
        PlayTarget(state, c.target, byTarget);
        c.play(state, bySection);
        EXPECT_EQ(byTarget.requests, bySection.requests);
        // Two silent recorders would also be equal, so the tones must exist as well.
        EXPECT_FALSE(byTarget.requests.empty());

        const std::vector<TimedMelody> timed = TimedTarget(state, c.target);
        std::vector<std::string> titles;
        for (const TimedMelody& melody : timed)
            titles.push_back(melody.title);
        EXPECT_EQ(titles, c.titles);

        const ExportLabels labels = TargetLabels(state, c.target, "Program 9");
        // The BESM-4 target draws four melodies but is exported under one title for the sequence.
        // The others have a single picture title, which the export repeats.
        EXPECT_EQ(labels.title,
                  c.target == MelodyTarget::BESM4 ? BESM4SequenceTitle() : c.titles.front());
        EXPECT_EQ(labels.comment, c.comment);
        EXPECT_EQ(labels.software, "Program 9");
    }
}

} // namespace
