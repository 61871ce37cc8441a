// SPDX-License-Identifier: GPL-3.0-or-later
// Following the list a piece at a time: the pieces put together give what
// one pass over the list gives, at every size of piece; a list that only
// grew is read on from its last melody, one replaced, shortened or changed
// in place is read again from its start.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "melody_data/ListFollower.h"
#include "melody_data/MelodyFiles.h"
#include "tests/melody_data/FakeLockClock.h"
#include "tests/melody_data/HandEditedList.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Counts the bytes that reading takes from files while it lives.
class CountedReads {
  public:
    CountedReads() {
        // The lambda keeps a pointer to this object, so the hook must not outlive it; this is also
        // why copying is deleted below.
        TextFileTestSeams().read = [this](int fd, void* buffer, std::size_t count) {
            const ssize_t n = ::read(fd, buffer, count);
            // End of file gives 0 and a failed read gives -1. Leaving both out keeps the sum from
            // going down on an error.
            if (n > 0)
                bytes += n;
            return n;
        };
    }
    // Empties the seam and does not put back an earlier hook, so two counters must not be alive at
    // once: the end of the inner one would stop the outer one's count.
    ~CountedReads() { TextFileTestSeams().read = nullptr; }
    CountedReads(const CountedReads&) = delete;
    CountedReads& operator=(const CountedReads&) = delete;
    std::int64_t bytes = 0;
};

// A list of count melodies as appended, each unlike the others.
std::string AppendedList(int count, int seed = 0) {
    std::string bytes;
    // The notes stay within 1 to 90, so a field is three bytes wide and a record is 2 + 3 * 64 =
    // 194 bytes. Offsets and sizes in the tests below count on that length.
    for (int k = 0; k < count; ++k)
        bytes += ListRecord(MelodyOf([k, seed](int p) { return 1 + (k * 7 + p * 5 + seed) % 90; }));
    return bytes;
}

// Gives the file an old time of change, so that a change right after it
// shows whatever the clock's grain.
void AgeFile(const char* path) {
    const timespec times[2] = {{1000000000, 0}, {1000000000, 0}};
    // A fatal assertion in a helper leaves the helper, not the test that called it.
    ASSERT_EQ(::utimensat(AT_FDCWD, path, times, 0), 0);
}

class ListFollowerTest : public ::testing::Test {
  protected:
    // The follower is given this same name, so what the tests append or read through state is the
    // very list being followed.
    void SetUp() override { state.FileOut.Assign(OutputFileName); }

    // The rows as the pieces read so far make them, as a view keeps them.
    struct Rows {
        std::vector<TMelod> melodies;
        std::optional<EInOutError> error;
        int pieces = 0;
        int fromStart = 0; // pieces read from the start
    };
    // Builds the rows the way a view would: cut back to where the piece begins, then add what it
    // brings. With 2000 rows and a piece from 1999, the last row is replaced and the rest follow
    // it.
    static void Apply(Rows& rows, const ListFollower::Piece& piece) {
        ++rows.pieces;
        rows.fromStart += piece.fromStart ? 1 : 0;
        // Such a piece is counted above but leaves the rows and the error as they were.
        if (piece.unchanged)
            return;
        // A piece may reach back over rows already there but must not leave a gap; resize would
        // fill one with melodies that were never read.
        ASSERT_LE(piece.from, static_cast<std::int64_t>(rows.melodies.size()));
        rows.melodies.resize(static_cast<std::size_t>(piece.from));
        for (std::size_t i = 0; i < piece.melodies.Size(); ++i)
            rows.melodies.push_back(piece.melodies.At(i));
        // Assigned even when the piece has no error, so that one from an earlier piece does not
        // linger.
        rows.error = piece.error;
    }
    // Reads pieces until one is whole.
    static void FollowToTheEnd(ListFollower& follower, Rows& rows, std::size_t pieceBytes) {
        // The bound turns a follower that never reports a whole piece into a failure instead of an
        // endless loop. It leaves room for one-byte pieces over the longest appended list, 3000 *
        // 194 = 582000 bytes.
        for (int guard = 0; guard < 1000000; ++guard) {
            const ListFollower::Piece piece = follower.Next(pieceBytes);
            Apply(rows, piece);
            if (piece.whole)
                return;
        }
        FAIL() << "no whole piece";
    }
    // Reads the file as it stands at the time of the call, so call it after the last change and
    // after following to the end.
    void ExpectAsOnePass(const Rows& rows) {
        const ListMelodies all = ReadAllOutputMelodies(state);
        ASSERT_EQ(rows.melodies.size(), all.melodies.size());
        for (std::size_t i = 0; i < all.melodies.size(); ++i)
            ASSERT_EQ(rows.melodies[i], all.melodies[i]) << "melody " << i + 1;
        // Has to hold before the errors are compared, since rows.error is dereferenced whenever
        // the single pass has one.
        ASSERT_EQ(rows.error.has_value(), all.error.has_value());
        if (all.error) {
            EXPECT_EQ(rows.error->Code(), all.error->Code());
            EXPECT_STREQ(rows.error->what(), all.error->what());
            EXPECT_EQ(rows.error->FileName(), all.error->FileName());
        }
    }

    TempWorkDir dir;
    MelodyState state;
};

TEST_F(ListFollowerTest, PiecesOfEverySizeGiveWhatOnePassGives) {
    // Mixes widths and signs: note 5 is 305, note 7 is -7 and note 35 is 335, as the test for 5
    // comes first. Fields of four characters make these records longer than 194 bytes.
    const TMelod wide = MelodyOf([](int p) { return p % 5 == 0 ? 300 + p : p % 7 == 0 ? -p : p; });
    // Tokens spaced unevenly, so that the reads' blocks end inside tokens,
    // between them and inside groups.
    std::mt19937 random(28);
    std::string uneven;
    std::uniform_int_distribution<int> blanks(1, 9), note(0, 254);
    // A step adds 2 to 12 bytes, one to nine blanks and one to three digits, so token starts keep
    // no fixed distance from the blocks' edges.
    while (uneven.size() < 3 * TextFile::ReadBufferSize)
        uneven += std::string(static_cast<std::size_t>(blanks(random)), ' ') +
                  std::to_string(note(random));
    // Among them are a number one past the largest signed 32-bit integer and a ten-digit token
    // whose value is just 12, so neither length nor value alone tells what converts.
    const std::vector<std::string> oddities = {"+7",  "007", "$1F", "-4",         "\x1a",
                                               "12a", "\t5", "x9",  "2147483648", "0000000012"};
    std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"one as appended", ListRecord(MelodyFrom(1))},
        {"a line break at the end", AppendedList(3) + "\r\n"},
        {"a group filled up with zeros", AppendedList(2) + "\r\n 1 2 3"},
        {"wide notes", ListRecord(wide) + AppendedList(2) + ListRecord(wide)},
        {"a byte 26", AppendedList(2) + "\x1a" + AppendedList(2)},
        {"a failing token", AppendedList(3) + "\r\n 1 2 12a 4"},
        {"a token of 33 digits", AppendedList(1) + " " + std::string(33, '1')},
        {"uneven blanks past the reads' blocks", uneven},
        {"appended past the reads' blocks", AppendedList(3000)},
    };
    // Lists of 1, 4, 7 and so on up to 34 melodies. They draw from the same generator as the
    // uneven case, so a change in the draws above changes these lists too.
    for (int list = 0; list < 12; ++list)
        cases.emplace_back("hand edited " + std::to_string(list),
                           HandEditedList(random, 1 + list * 3, 0.02, oddities));
    for (const auto& [what, bytes] : cases) {
        WriteBytes(OutputFileName, bytes);
        // Read as usual, and in parts of a few bytes on three threads
        // wherever the bytes allow it.
        ListFollower::Settings inParts;
        inParts.fromBytes = 1;
        inParts.keptToTheEnd = 16;
        // Half of a 194-byte record, so parts of this size cannot hold a whole line as appended.
        inParts.partBytes = 97;
        inParts.threads = 3;
        // Parts that hold whole lines as appended.
        ListFollower::Settings inLines = inParts;
        // Room for five records, 5 * 194 = 970 bytes.
        inLines.partBytes = 1000;
        for (const auto& [pieceBytes, settings] :
             {std::pair{std::size_t{1}, ListFollower::Settings{}},
              std::pair{std::size_t{700}, ListFollower::Settings{}},
              std::pair{std::size_t{100000}, ListFollower::Settings{}},
              std::pair{std::size_t{1} << 30, ListFollower::Settings{}},
              std::pair{std::size_t{700}, inParts}, std::pair{std::size_t{5000}, inParts},
              std::pair{std::size_t{300000}, inParts}, std::pair{std::size_t{5000}, inLines},
              std::pair{std::size_t{300000}, inLines}}) {
            SCOPED_TRACE(what + ", pieces of " + std::to_string(pieceBytes) +
                         (settings.threads == 3
                              ? " in parts of " + std::to_string(settings.partBytes)
                              : ""));
            // A new follower for every setting, so that nothing remembered from the last reading
            // can hide a fault in this one.
            ListFollower follower(OutputFileName);
            follower.Use(settings);
            Rows rows;
            FollowToTheEnd(follower, rows, pieceBytes);
            ExpectAsOnePass(rows);
            EXPECT_FALSE(state.FileOut.IsOpen());
            // Read whole and unchanged since: nothing more to read.
            CountedReads reads;
            const ListFollower::Piece again = follower.Next(pieceBytes);
            // A list that ended in an error is left out: whether its next piece counts as
            // unchanged is not laid down here.
            if (!rows.error) {
                EXPECT_TRUE(again.unchanged);
                EXPECT_EQ(reads.bytes, 0);
            }
        }
    }
}

TEST_F(ListFollowerTest, AGrownListIsReadOnFromItsLastMelody) {
    const std::string first = AppendedList(2000);
    // Each growth, with what it makes of the melody that was last.
    struct Growth {
        const char* what;
        std::string bytes;
    };
    // Going back to the last melody matters most for the digits that go on: the list's final note
    // is 4, and a 7 written right after it makes it 47. A reader that took the last melody as
    // settled would keep the 4.
    const Growth growths[] = {
        {"one appended", ListRecord(MelodyFrom(5))},
        {"many appended", AppendedList(300, 3)},
        {"the last note's digits go on", std::string("7").append(ListRecord(MelodyFrom(9)))},
        {"a line break, then nothing", "\r\n"},
        {"a melody begun", "\r\n 4 5 6"},
        {"a token that fails", "\r\n 4 x5 6"},
    };
    for (const Growth& growth : growths) {
        SCOPED_TRACE(growth.what);
        WriteBytes(OutputFileName, first);
        ListFollower follower(OutputFileName);
        Rows rows;
        FollowToTheEnd(follower, rows, 64 * 1024);
        // The last melody counts even though no byte after it closes its final number.
        ASSERT_EQ(rows.melodies.size(), 2000u);

        // Appending through a descriptor keeps the same file and leaves the earlier bytes alone,
        // which is what lets the follower read on.
        const int fd = ::open(OutputFileName, O_WRONLY | O_APPEND);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, growth.bytes.data(), growth.bytes.size()),
                  static_cast<ssize_t>(growth.bytes.size()));
        ::close(fd);
        CountedReads reads;
        // One piece is enough for the largest growth: 300 records and the last one before them are
        // 301 * 194 = 58394 bytes, below the 65536 asked for.
        const ListFollower::Piece piece = follower.Next(64 * 1024);
        EXPECT_FALSE(piece.fromStart);
        // Counted from 0, so 1999 is the 2000th melody.
        EXPECT_EQ(piece.from, 1999) << "read on from the last melody";
        EXPECT_TRUE(piece.whole);
        // The last record and the growth, not the list before them.
        EXPECT_LE(reads.bytes, static_cast<std::int64_t>(ListRecord(MelodyFrom(1)).size() +
                                                         growth.bytes.size()));
        Apply(rows, piece);
        ExpectAsOnePass(rows);
    }
}

TEST_F(ListFollowerTest, AListReplacedShortenedOrChangedInPlaceIsReadAgainWhole) {
    const std::string first = AppendedList(1500);
    // Begins with exactly the bytes of first. Replacing the file with this copy therefore looks
    // like growth by its content, and the follower has to notice that it is another file.
    const std::string more = first + AppendedList(40, 1);
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const auto inPlace = [](std::size_t at, char byte) {
        // Opened without truncation, and a single byte is overwritten, so the file's length stays
        // the same.
        const int fd = ::open(OutputFileName, O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, &byte, 1, static_cast<off_t>(at)), 1);
        ::close(fd);
    };
    // The cut at 194 * 700 + 50 leaves 700 melodies and 16 notes of the next. The middle change
    // hits the blank before the first note of melody 751, turning 36 into 936; the one at byte 3
    // turns the very first note from 6 into 86.
    const Change changes[] = {
        {"replaced by a grown copy",
         [&] {
             WriteBytes("Muz72Out.new", more);
             std::filesystem::rename("Muz72Out.new", OutputFileName);
         }},
        {"replaced by a copy as long",
         [&] {
             WriteBytes("Muz72Out.new", AppendedList(1500, 2));
             std::filesystem::rename("Muz72Out.new", OutputFileName);
         }},
        {"shortened", [&] { ASSERT_EQ(::truncate(OutputFileName, 194 * 700 + 50), 0); }},
        {"a note changed in the middle", [&] { inPlace(first.size() / 2 + 2, '9'); }},
        {"a note changed in the middle, then grown",
         [&] {
             inPlace(3, '8');
             WriteBytes(OutputFileName, ReadBytes(OutputFileName) + AppendedList(3, 4));
         }},
        {"a note changed near the end, then grown",
         [&] {
             inPlace(first.size() - 5, '0');
             WriteBytes(OutputFileName, ReadBytes(OutputFileName) + AppendedList(3, 4));
         }},
        {"emptied", [&] { WriteBytes(OutputFileName, ""); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        WriteBytes(OutputFileName, first);
        // Must come before the first reading, so that the follower remembers the old time and the
        // change that follows shows against it.
        AgeFile(OutputFileName);
        ListFollower follower(OutputFileName);
        Rows rows;
        FollowToTheEnd(follower, rows, 64 * 1024);
        ASSERT_EQ(rows.melodies.size(), 1500u);
        change.make();
        CountedReads reads;
        // Goes on from the rows of the old list, as a view would. A melody wrongly kept from it
        // then shows up in the comparison at the end.
        Rows again = rows;
        again.fromStart = 0;
        FollowToTheEnd(follower, again, 64 * 1024);
        // Exactly one restart: the later pieces of the second reading go on from the first. For
        // the emptied list this is the check that counts, as the byte count below is then compared
        // with 0.
        EXPECT_EQ(again.fromStart, 1);
        EXPECT_GE(reads.bytes, static_cast<std::int64_t>(ReadBytes(OutputFileName).size()))
            << "read whole";
        ExpectAsOnePass(again);
    }
}

TEST_F(ListFollowerTest, AListThatGrowsBetweenPiecesIsReadOnToItsNewEnd) {
    WriteBytes(OutputFileName, AppendedList(500));
    ListFollower follower(OutputFileName);
    Rows rows;
    for (int k = 0; k < 3; ++k) {
        const ListFollower::Piece piece = follower.Next(10000);
        // Three pieces of 10000 bytes cannot reach the end of 500 * 194 = 97000, so each append
        // falls in the middle of the reading.
        ASSERT_FALSE(piece.whole);
        Apply(rows, piece);
        state.MelodNew = MelodyFrom(k);
        AppendMelodNew(state);
    }
    FollowToTheEnd(follower, rows, 10000);
    // The one piece from the start is the first; growth between pieces must not count as a
    // replaced list.
    EXPECT_EQ(rows.fromStart, 1) << "read on, not again from the start";
    EXPECT_EQ(follower.Melodies(), 503);
    ExpectAsOnePass(rows);
}

TEST_F(ListFollowerTest, AnOpenThatFailsIsAnErrorWithoutMelodiesAndTheNextReadsWhole) {
    ListFollower follower(OutputFileName);
    // The working directory has no list yet, so the open fails with code 2, no such file.
    ListFollower::Piece missing = follower.Next(1000);
    // A failed open still counts as whole, which ends a loop that reads until a whole piece comes.
    EXPECT_TRUE(missing.whole);
    EXPECT_TRUE(missing.fromStart);
    ASSERT_TRUE(missing.error);
    EXPECT_EQ(missing.error->Code(), 2);
    EXPECT_EQ(missing.melodies.Size(), 0u);

    WriteBytes(OutputFileName, AppendedList(4));
    Rows rows;
    FollowToTheEnd(follower, rows, 1000);
    ExpectAsOnePass(rows);
    // Held by another instance's append for longer than a read waits.
    const int other = ::open(OutputFileName, O_WRONLY | O_APPEND);
    ASSERT_GE(other, 0);
    // The lock belongs to this open file description, so it conflicts with the follower's own open
    // even within one process. LOCK_NB makes the test fail rather than hang if the lock cannot be
    // had.
    ASSERT_EQ(::flock(other, LOCK_EX | LOCK_NB), 0);
    {
        FakeLockClock clock;
        const ListFollower::Piece held = follower.Next(1000);
        EXPECT_GT(clock.Pauses(), 0);
        ASSERT_TRUE(held.error);
        EXPECT_TRUE(held.error->HeldByAnotherInstance());
        // Applied to a view, a piece from 0 without melodies empties it, so rows read before the
        // failure do not stay beside the error.
        EXPECT_EQ(held.from, 0);
        EXPECT_EQ(held.melodies.Size(), 0u);
    }
    ::close(other);
    CountedReads reads;
    // The bytes are the same as before the lock, yet they must be read again: the failed piece
    // gave up the melodies, and an unchanged answer would leave the view empty.
    const ListFollower::Piece back = follower.Next(1 << 20);
    EXPECT_TRUE(back.fromStart);
    EXPECT_EQ(back.melodies.Size(), 4u);
    EXPECT_GE(reads.bytes, static_cast<std::int64_t>(ReadBytes(OutputFileName).size()));
}

TEST(PackedMelodiesTest, KeepsEveryNoteAsItWas) {
    PackedMelodies packed;
    // The notes lie around the limits of a byte: 191 to 254 in one melody, a single 255, a single
    // -1, and products up to 64000192.
    const std::vector<TMelod> melodies = {
        MelodyFrom(0), MelodyOf([](int p) { return p == 64 ? 255 : 1; }),
        MelodyOf([](int p) { return p == 1 ? -1 : 254; }), MelodyFrom(191),
        MelodyOf([](int p) { return p * 1000003; })};
    for (const TMelod& melody : melodies)
        packed.Append(melody);
    // Starts with one melody of its own, so those joined after it sit one place further on.
    PackedMelodies joined;
    joined.Append(melodies[4]);
    joined.Append(packed);
    ASSERT_EQ(packed.Size(), melodies.size());
    for (std::size_t i = 0; i < melodies.size(); ++i) {
        EXPECT_EQ(packed.At(i), melodies[i]) << i;
        EXPECT_EQ(joined.At(i + 1), melodies[i]) << i;
    }
    packed.Truncate(2);
    packed.Append(melodies[2]);
    EXPECT_EQ(packed.Size(), 3u);
    EXPECT_EQ(packed.At(1), melodies[1]);
    EXPECT_EQ(packed.At(2), melodies[2]);

    // Taken over block by block, then cut and changed across the blocks.
    std::vector<TMelod> expected = {melodies[0], melodies[1], melodies[2]};
    // Takes over blocks of 1, 2, 3 and 4 melodies after the three already there, 13 in all. The
    // blocks begin at places 3, 4, 6 and 9.
    for (int block = 0; block < 4; ++block) {
        PackedMelodies more;
        for (int k = 0; k <= block; ++k) {
            expected.push_back(melodies[static_cast<std::size_t>(block + k) % melodies.size()]);
            more.Append(expected.back());
        }
        packed.Take(std::move(more));
        // Relies on Take leaving its source empty, not merely in some valid state after the move.
        EXPECT_TRUE(more.Empty());
    }
    ASSERT_EQ(packed.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(packed.At(i), expected[i]) << i;
    // Places 4 and 9 are the first melodies of the second and the fourth block taken over.
    packed.Replace(4, melodies[4]);
    packed.Replace(9, melodies[0]);
    expected[4] = melodies[4];
    expected[9] = melodies[0];
    // Cuts inside the third block, keeping its places 6 and 7, and drops the melody just replaced
    // at 9. The append that follows must land at place 8.
    packed.Truncate(8);
    expected.resize(8);
    packed.Append(melodies[4]);
    expected.push_back(melodies[4]);
    ASSERT_EQ(packed.Size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(packed.At(i), expected[i]) << i;
}

} // namespace
