// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the BESM-4 notes, the note-frequency table and the source melodies.
#include <gtest/gtest.h>

#include <string>

#include "melody_data/BESM4Melodies.h"
#include "melody_data/MuzTypeUnit.h"
#include "synthesis/AgreementTables.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/InOutErrors.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Writes the numbers 1 to 60 over and over, each followed by a blank except every 64th, which is
// followed by separatorEvery64. With 704 numbers and CR LF that is 11 lines of 64. A count of 700
// leaves the last line with 60 numbers and no line end.
std::string SourceNotes(int count, const char* separatorEvery64) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += std::to_string(1 + i % 60);
        text += (i % 64 == 63) ? separatorEvery64 : " ";
    }
    return text;
}

// The note SourceNotes puts at melody m, position p, both counted from 1. Melody 2, position 1 has
// index 64, and 64 % 60 + 1 gives 5.
int ExpectedNote(int m, int p) {
    return 1 + ((m - 1) * 64 + (p - 1)) % 60;
}

TEST(NotaFreq, MatchesTheInstrumentTable) {
    MelodyState state;
    BuildNotaFreq(state);
    const int table[60] = {220,  232,  246,  261,  276,  293,  310,  329,  348,  369,  392,  414,
                           440,  464,  492,  522,  552,  586,  620,  658,  696,  738,  784,  828,
                           880,  928,  984,  1044, 1104, 1172, 1240, 1316, 1392, 1476, 1568, 1656,
                           1760, 1856, 1968, 2088, 2208, 2344, 2480, 2632, 2784, 2952, 3136, 3312,
                           3520, 3712, 3936, 4176, 4416, 4688, 4960, 5264, 5568, 5904, 6272, 6624};
    for (int n = 1; n <= 60; ++n)
        EXPECT_EQ(state.NotaFreq[n], table[n - 1]) << "note " << n;
    // Twelve notes up is exactly double the frequency, as with 220 for note 1 and 440 for note 13.
    // The loop stops at 48 because 48 + 12 is the last note.
    for (int n = 1; n <= 48; ++n)
        EXPECT_EQ(state.NotaFreq[n + 12], 2 * state.NotaFreq[n]);
}

class StartUpTest : public ::testing::Test {
  protected:
    // Each test has its own directory, so no input file is left over from another test;
    // MissingFileFails relies on this by writing none.
    TempWorkDir dir;
    MelodyState state;
};

TEST_F(StartUpTest, LoadsSixtyFourPerLine) {
    WriteBytes(InputFileName, SourceNotes(704, "\r\n"));
    StartUp(state);
    for (int m = 1; m <= 11; ++m)
        for (int p = 1; p <= 64; ++p)
            ASSERT_EQ(state.InputMelod[m][p], ExpectedNote(m, p)) << m << "," << p;
    EXPECT_FALSE(state.FileIn.IsOpen());
    // The test assigns no names itself, so all three come from StartUp.
    EXPECT_EQ(state.FileIn.Name(), "Muz72IN.TXT");
    EXPECT_EQ(state.FileOut.Name(), "Muz72Out.TXT");
    EXPECT_EQ(state.FilePosled.Name(), "Posledovatel.TXT");
}

TEST_F(StartUpTest, OneLineFileLoadsAlike) {
    // A blank in place of CR LF leaves no line breaks, so the melodies can be told apart only by
    // counting 64 numbers each.
    WriteBytes(InputFileName, SourceNotes(704, " "));
    StartUp(state);
    EXPECT_EQ(state.InputMelod[11][64], ExpectedNote(11, 64));
    EXPECT_EQ(state.InputMelod[6][1], ExpectedNote(6, 1));
}

TEST_F(StartUpTest, ShortFileReadsZerosAfterTheLastNumber) {
    // 700 is 10 * 64 + 60, so the numbers run out after position 60 of melody 11.
    WriteBytes(InputFileName, SourceNotes(700, "\r\n"));
    StartUp(state);
    EXPECT_EQ(state.InputMelod[11][60], ExpectedNote(11, 60));
    for (int p = 61; p <= 64; ++p)
        EXPECT_EQ(state.InputMelod[11][p], 0);
}

TEST_F(StartUpTest, TokensAfterTheLastNeededAreNeverRead) {
    // The 704 notes fill all 11 melodies; reading one token more would meet text that is not a
    // number.
    WriteBytes(InputFileName, SourceNotes(704, "\r\n") + " junk 12a");
    EXPECT_NO_THROW(StartUp(state));
}

TEST_F(StartUpTest, BadTokenFailsAndClosesTheFile) {
    // The bad token is the 101st, so loading fails in melody 2 at position 37, with the file open
    // and part of the notes already read.
    WriteBytes(InputFileName, SourceNotes(100, " ") + " 1.5 " + SourceNotes(604, " "));
    ASSERT_TRUE(ThrowsInOutError([&] { StartUp(state); }, 106));
    EXPECT_FALSE(state.FileIn.IsOpen());
}

TEST_F(StartUpTest, MissingFileFails) {
    ASSERT_TRUE(ThrowsInOutError([&] { StartUp(state); }, 2, "The specified file was not found"));
}

TEST_F(StartUpTest, LowersTheStoredBESM4NotesOnce) {
    WriteBytes(InputFileName, SourceNotes(704, "\r\n"));
    StartUp(state);
    for (int m = 1; m <= 4; ++m)
        for (int i = 1; i <= 64; ++i) {
            // The stored table counts from 0 and the state from 1. A stored 0 has to stay 0 and
            // not become -6.
            int stored = StoredBESM4Nota[m - 1][i - 1];
            EXPECT_EQ(state.BESM4Nota[m][i], stored == 0 ? 0 : stored - 6);
            EXPECT_EQ(state.BESM4Dlit[m][i], StoredBESM4Dlit[m - 1][i - 1]);
        }
    // The stored value is 16; lowering it twice would give 4.
    EXPECT_EQ(state.BESM4Nota[1][1], 10);
}

// Neither StartUp nor BuildNotaFreq runs here, so NotaFreq[13] is still 0, where BuildNotaFreq
// would make it 440.
TEST(MelodyStateTest, FreshStateIsZeroButForTheBESM4Tables) {
    MelodyState state;
    TMelod zeros{};
    EXPECT_EQ(state.MelodNew, zeros);
    EXPECT_EQ(state.OutputMelod, zeros);
    EXPECT_EQ(state.InputMelod[1], zeros);
    EXPECT_EQ(state.ToneDur, 0);
    EXPECT_EQ(state.Composer.WinningScore, 0);
    EXPECT_EQ(AgreementOf(state.Composer).built, 0);
    EXPECT_EQ(AgreementOf(state.Composer).stamp, 0u);
    EXPECT_EQ(state.NotaFreq[13], 0);
    EXPECT_EQ(state.BESM4Nota[1][1], 16); // stored raised by 6 until start-up
}

} // namespace
