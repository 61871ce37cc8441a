// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "scores/ScoreKey.h"

namespace {

// A melody of notes (1 is A3) of 400 ms each, or of their own length.
TimedMelody Melody(const std::vector<int>& notes, std::uint32_t ms = 400) {
    TimedMelody melody;
    for (int note : notes) {
        melody.notes.push_back({0, note, 0, melody.lengthMs, ms});
        melody.lengthMs += ms;
    }
    return melody;
}

struct KeyCase {
    const char* what;
    std::vector<int> notes;
    const char* key;
};

TEST(ScoreKey, TheKeyThatFitsTheTune) {
    const std::vector<KeyCase> cases = {
        // Source melody 1: A, B flat, C, G, F and the C below; F major, not
        // D minor, whose notes are the same.
        {"source melody 1",
         {13, 13, 14, 16, 16, 14, 13, 11, 9,  9,  11, 13, 13, 11, 11, 13, 13, 14, 16, 16, 14, 13,
          11, 9,  9,  11, 13, 11, 9,  9,  9,  11, 11, 13, 9,  11, 13, 14, 13, 9,  11, 13, 14, 13,
          11, 9,  11, 4,  13, 13, 14, 16, 16, 14, 13, 11, 9,  9,  11, 13, 11, 9,  9,  9},
         "F major"},
        // Source melody 11 dwells on A; its B flats make it F major, where
        // the profiles alone would have A minor.
        {"source melody 11",
         {13, 13, 13, 13, 13, 13, 13, 16, 9,  11, 13, 14, 14, 14, 14, 14,
          13, 13, 13, 13, 13, 11, 11, 13, 11, 16, 13, 13, 13, 13, 13, 13},
         "F major"},
        // A raised fourth, F sharp, is G minor's leading note; its scale
        // alone would have G minor, which the E naturals and the profiles
        // rule out.
        {"F major with a raised fourth", {4, 9, 8, 22, 22, 22, 9, 4, 9, 8, 11, 9}, "F major"},
        {"the scale of C", {4, 6, 8, 9, 11, 13, 15, 16}, "C major"},
        {"G major with its F sharp", {11, 13, 15, 16, 18, 20, 22, 23, 11}, "G major"},
        {"A minor with its leading note", {13, 15, 16, 18, 20, 21, 24, 25, 13, 16, 13}, "A minor"},
        {"E minor, D sharp before E", {8, 11, 15, 8, 7, 8, 11, 20, 19, 20, 8}, "E minor"},
        {"D minor, C sharp before D", {6, 9, 13, 6, 5, 6, 14, 13, 9, 6}, "D minor"},
        {"B flat minor, A before B flat", {14, 17, 21, 14, 13, 14, 22, 21, 17, 14}, "Bb minor"},
        {"D flat major", {5, 7, 9, 10, 12, 14, 16, 17, 5, 12}, "Db major"},
        {"F sharp major", {10, 12, 14, 15, 17, 19, 21, 22, 10, 17, 10}, "F# major"},
        {"a tune of one note, A", {13, 13, 13}, "A major"}, // rated a little above A minor
    };
    for (const KeyCase& c : cases)
        EXPECT_EQ(KeyName(KeyOfMelody(Melody(c.notes))), c.key) << c.what;
}

// Ties go to fewer sharps or flats, then major, then sharps: no notes at all
// match every key alike, and so do twelve equal pitch classes among the
// minor keys, whose scale holds eight of them.
TEST(ScoreKey, TiesAreSettledTheSameWayEveryTime) {
    EXPECT_EQ(KeyOfMelody(Melody({})), (ScoreKey{0, false}));
    EXPECT_EQ(KeyOfMelody(Melody({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})), (ScoreKey{0, true}));
}

// A note is weighted by how long it sounds: a long E over short F and G
// sharps makes E minor of what would otherwise be A minor.
TEST(ScoreKey, LongNotesWeighMore) {
    TimedMelody melody = Melody({13, 15, 16, 18, 20, 21, 24, 25, 13, 16, 13});
    EXPECT_EQ(KeyName(KeyOfMelody(melody)), "A minor");
    for (TimedNote& note : melody.notes)
        if (note.note == 21 || note.note == 24)
            note.durationMs = 1; // F and G#: the scale of E minor's remains
    melody.notes.push_back({0, 8, 0, melody.lengthMs, 20000});
    melody.notes.push_back({0, 19, 0, melody.lengthMs + 20000, 4000}); // D#
    EXPECT_EQ(KeyName(KeyOfMelody(melody)), "E minor");
}

TEST(ScoreKey, EachMelodyOfASequenceHasItsKey) {
    const TimedMelody f = Melody({9, 13, 16, 14, 9});  // F major
    const TimedMelody d = Melody({6, 9, 13, 6, 5, 6}); // D minor
    const TimedMelody f2 = Melody({9, 14, 16, 9});     // F major again
    EXPECT_EQ(KeysOfMelodies({f, d, f2, f2}, 2000),
              (std::vector<KeyChange>{
                  {0, {-1, false}}, {2000 + 2000, {-1, true}}, {4000 + 2400 + 2000, {-1, false}}}));
    EXPECT_EQ(KeysOfMelodies({}, 0), (std::vector<KeyChange>{{0, {}}}));
}

struct SpellingCase {
    int key; // MIDI key
    ScoreKey in;
    ScorePitch name;
};

TEST(ScoreKey, NotesAreNamedInTheKey) {
    const ScoreKey c{0, false}, f{-1, false}, dMinor{-1, true}, fSharp{6, false},
        dSharpMinor{6, true}, bFlatMinor{-5, true}, aMinor{0, true};
    const std::vector<SpellingCase> cases = {
        {70, f, {'B', -1, 4}},          // the first sample melody's B flat
        {70, c, {'B', -1, 4}},          // a lowered seventh in major
        {66, c, {'F', 1, 4}},           // a raised fourth
        {61, c, {'C', 1, 4}},           // a raised first
        {63, c, {'E', -1, 4}},          // a lowered third
        {68, c, {'A', -1, 4}},          // a lowered sixth
        {61, dMinor, {'C', 1, 4}},      // D minor's leading note
        {63, dMinor, {'E', -1, 4}},     // its lowered second
        {71, dMinor, {'B', 0, 4}},      // its raised sixth
        {68, aMinor, {'G', 1, 4}},      // A minor's leading note
        {77, fSharp, {'E', 1, 5}},      // F sharp major's seventh, E sharp
        {60, fSharp, {'B', 1, 3}},      // its raised fourth, B sharp in octave 3
        {67, fSharp, {'G', 0, 4}},      // its raised first: G, not F double sharp
        {62, dSharpMinor, {'D', 0, 4}}, // the leading note: D, not C double sharp
        {59, bFlatMinor, {'C', -1, 4}}, // B flat minor's lowered second, C flat 4
        {69, bFlatMinor, {'A', 0, 4}},  // its leading note
        {57, c, {'A', 0, 3}},           // note 1
        {116, c, {'A', -1, 8}},         // note 60
    };
    for (const SpellingCase& c : cases)
        EXPECT_EQ(PitchOfKey(c.key, c.in), c.name) << c.key << " in " << KeyName(c.in);
}

TEST(ScoreKey, SignaturesAndNames) {
    EXPECT_EQ(SignatureAlter({-1, false}, 'B'), -1);
    EXPECT_EQ(SignatureAlter({-1, false}, 'E'), 0);
    EXPECT_EQ(SignatureAlter({6, true}, 'E'), 1);
    EXPECT_EQ(SignatureAlter({6, true}, 'B'), 0);
    EXPECT_EQ(SignatureAlter({-5, true}, 'G'), -1);
    EXPECT_EQ(KeyName({-5, false}), "Db major");
    EXPECT_EQ(KeyName({-5, true}), "Bb minor");
    EXPECT_EQ(KeyName({6, false}), "F# major");
    EXPECT_EQ(KeyName({6, true}), "D# minor");
    EXPECT_EQ(KeyName({0, true}), "A minor");
}

} // namespace
