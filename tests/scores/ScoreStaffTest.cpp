// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scores/ScoreStaff.h"

namespace {

// Checks how a melody is laid out on a staff: the clef chosen, the octave signs over its notes,
// and the ledger lines that result. Note numbers become spelled pitches, ChooseStaff picks a clef
// and one octave shift per pitch, and LedgerLines measures the outcome. Known pitches pin down the
// measure itself, a table pins down exact choices, and seeded random tunes check only the upper
// limit.
constexpr int KeyOffset = 56; // note n is MIDI key n + 56

// Keeps the order of the notes, so index i here is index i in StaffChoice::octavesUp.
std::vector<ScorePitch> Pitches(const std::vector<int>& notes, const ScoreKey& key = {}) {
    std::vector<ScorePitch> pitches;
    for (int note : notes)
        pitches.push_back(PitchOfKey(note + KeyOffset, key));
    return pitches;
}

std::vector<int> NotesFromTo(int from, int to) {
    std::vector<int> notes;
    for (int n = from; n <= to; ++n)
        notes.push_back(n);
    return notes;
}

// The most ledger lines any note of the choice needs.
int MostLedgerLines(const std::vector<ScorePitch>& pitches, const StaffChoice& choice) {
    int most = 0;
    for (std::size_t i = 0; i < pitches.size(); ++i) {
        ScorePitch written = pitches[i];
        // The sign raises the sound, so the written note is lower: note 60, G sharp 8, under a
        // shift of 2 is written as G sharp 6, which takes 4 lines instead of 11.
        written.octave -= choice.octavesUp[i];
        most = std::max(most, LedgerLines(written, choice.clef));
    }
    return most;
}

// The expected count is half the steps beyond the staff's outer line, rounded down, and
// accidentals do not matter: A6 is 9 steps above the treble's top line F5, so 4.
TEST(ScoreStaff, LedgerLinesOfKnownNotes) {
    const ScoreClef treble = ScoreClef::Treble, bass = ScoreClef::Bass;
    EXPECT_EQ(LedgerLines({'E', 0, 4}, treble), 0); // the bottom line
    EXPECT_EQ(LedgerLines({'D', 0, 4}, treble), 0); // under it
    EXPECT_EQ(LedgerLines({'C', 0, 4}, treble), 1); // middle C
    EXPECT_EQ(LedgerLines({'A', 0, 3}, treble), 2); // note 1
    EXPECT_EQ(LedgerLines({'G', 0, 5}, treble), 0);
    EXPECT_EQ(LedgerLines({'A', 0, 5}, treble), 1);
    EXPECT_EQ(LedgerLines({'A', 0, 6}, treble), 4); // over the fourth
    EXPECT_EQ(LedgerLines({'B', -1, 6}, treble), 5);
    EXPECT_EQ(LedgerLines({'G', 1, 8}, treble), 11); // note 60, as written before
    EXPECT_EQ(LedgerLines({'A', 0, 3}, bass), 0);    // the bass staff's top line
    EXPECT_EQ(LedgerLines({'C', 0, 4}, bass), 1);
    EXPECT_EQ(LedgerLines({'C', 0, 5}, bass), 4);
}

struct StaffCase {
    const char* what;
    std::vector<int> notes;
    ScoreClef clef;
    std::vector<int> octavesUp; // empty: none
};

TEST(ScoreStaff, ClefAndOctaveSigns) {
    const std::vector<int> none;
    const std::vector<StaffCase> cases = {
        {"the source melodies' range", NotesFromTo(1, 25), ScoreClef::Treble, none},
        {"up to A6, four ledger lines", NotesFromTo(25, 37), ScoreClef::Treble, none},
        {"notes 40..60 under 15ma", NotesFromTo(40, 60), ScoreClef::Treble,
         std::vector<int>(21, 2)},
        {"D6 to C7: 8va, not 15ma, over the notes above A6",
         NotesFromTo(30, 40),
         ScoreClef::Treble,
         {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1}},
        {"only the notes that climb too high",
         {20, 25, 38, 40, 38, 25, 20},
         ScoreClef::Treble,
         {0, 0, 1, 1, 1, 0, 0}},
        {"one passage rather than two", {38, 20, 38}, ScoreClef::Treble, {1, 1, 1}},
        {"A3 to C4 in the bass clef", {1, 2, 3, 4, 1}, ScoreClef::Bass, none},
        {"A3 to G4 stays treble", {1, 3, 4, 6, 8, 9, 11}, ScoreClef::Treble, none},
        {"no notes", {}, ScoreClef::Treble, none},
    };
    for (const StaffCase& c : cases) {
        const StaffChoice choice = ChooseStaff(Pitches(c.notes));
        EXPECT_EQ(choice.clef, c.clef) << c.what;
        // An empty list stands for a zero per note, since ChooseStaff returns a shift for
        // unshifted notes too; with no notes both sides are empty.
        const std::vector<int> expected =
            c.octavesUp.empty() ? std::vector<int>(c.notes.size(), 0) : c.octavesUp;
        EXPECT_EQ(choice.octavesUp, expected) << c.what;
    }
}

// Whatever the tune, in any key, no note stands more than four ledger lines
// from the staff: random tunes over the whole range 1..60, and the widest
// leaps.
TEST(ScoreStaff, NoNoteStandsFarFromTheStaff) {
    // The fixed seed repeats the same tunes with a given standard library, so a printed tune
    // number can be replayed.
    std::mt19937 random(27);
    std::uniform_int_distribution<int> note(1, 60), fifths(-5, 6), length(1, 80);
    for (int tune = 0; tune < 2000; ++tune) {
        std::vector<int> notes(static_cast<std::size_t>(length(random)));
        for (int& n : notes)
            n = note(random);
        const ScoreKey key{fifths(random), tune % 2 == 1};
        const std::vector<ScorePitch> pitches = Pitches(notes, key);
        const StaffChoice choice = ChooseStaff(pitches);
        // Must stop the test here on a mismatch, because MostLedgerLines indexes octavesUp by
        // pitch without a bounds check.
        ASSERT_EQ(choice.octavesUp.size(), notes.size());
        EXPECT_LE(MostLedgerLines(pitches, choice), MaxLedgerLines) << tune;
    }
    // No single shift suits both ends: unshifted, note 60 needs 11 lines, and two octaves down,
    // note 1 would need 9 in the treble clef.
    const std::vector<ScorePitch> leaps = Pitches({1, 60, 1, 60, 30, 1});
    EXPECT_LE(MostLedgerLines(leaps, ChooseStaff(leaps)), MaxLedgerLines);
}

} // namespace
