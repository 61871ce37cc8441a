// SPDX-License-Identifier: GPL-3.0-or-later
// Composing from the shipped sample files: the shipped composer gives the
// literal composer's melodies, and they are playable tunes rather than runs
// of one value.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "melody_data/MelodyFiles.h"
#include "synthesis/Composer.h"
#include "tests/synthesis/LiteralComposer.h"

namespace {

const std::string DataDir = std::string(VARNEL_SOURCE_DIR) + "/data/";

void LoadSamples(MelodyState& st, std::int32_t order, std::int32_t minStat) {
    st.FileIn.Assign(DataDir + InputFileName);
    LoadInputMelod(st);
    st.FilePosled.Assign(DataDir + PosledFileName);
    st.NomerPosled = order;
    ReadPosled(st);
    st.NomerMax.fill(1);
    st.MinStat = minStat;
}

TEST(SampleData, ComposesPlayableMelodiesAsTheLiteralComposerDoes) {
    for (std::int32_t order : {1, 2})
        for (std::int32_t minStat : {1, 2, 3, 12}) {
            auto fast = std::make_unique<MelodyState>();
            auto slow = std::make_unique<MelodyState>();
            LoadSamples(*fast, order, minStat);
            LoadSamples(*slow, order, minStat);
            ComposeMelodNew(*fast);
            literal::ComposeMelodNew(*slow);
            const std::string where =
                "order " + std::to_string(order) + ", MinStat " + std::to_string(minStat);
            EXPECT_EQ(fast->MelodNew, slow->MelodNew) << where;

            const TMelod& melody = fast->MelodNew;
            EXPECT_EQ(*std::min_element(melody.begin() + 1, melody.end()), 1) << where;
            // Every note within the 60 that sound, several different notes,
            // and no note repeated more than four times in a row.
            EXPECT_LE(*std::max_element(melody.begin() + 1, melody.end()), NoteCount) << where;
            TMelod sorted = melody;
            std::sort(sorted.begin() + 1, sorted.end());
            EXPECT_GE(std::unique(sorted.begin() + 1, sorted.end()) - (sorted.begin() + 1), 5)
                << where;
            int run = 1;
            for (int p = 2; p <= MelodyLength; ++p) {
                run = melody[p] == melody[p - 1] ? run + 1 : 1;
                EXPECT_LE(run, 4) << where << ", position " << p;
            }
        }
}

} // namespace
