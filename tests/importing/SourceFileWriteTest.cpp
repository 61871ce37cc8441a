// SPDX-License-Identifier: GPL-3.0-or-later
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "importing/SourceFileWrite.h"
#include "melody_data/EInOutError.h"
#include "melody_data/HeldFileWait.h"
#include "melody_data/TextFile.h"
#include "sound/ExportFile.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Checks how WriteSourceRow replaces one melody in a source text file and how WriteSourceFile
// writes a whole new one. Each test works in a folder of its own, prepares a file from Melody and
// Line, writes, and then compares both the raw bytes and the integers that ReadAll gets through
// TextFile. The failing cases also check that the file is left as it was and that nothing else
// stays in the folder.
TMelod Melody(int base) {
    TMelod melody{};
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] = base + p % 7;
    return melody;
}

// The 704 integers of the file as the program reads them.
std::vector<std::int32_t> ReadAll(const std::string& path) {
    TextFile file;
    file.Assign(path);
    file.Reset();
    // The vector counts from 0 and melodies from 1, so position p of melody m is at (m - 1) * 64 +
    // p - 1.
    std::vector<std::int32_t> values(InputMelodyCount * MelodyLength);
    UseOpenFile(file, [&] { file.ReadIntegers(values.data(), static_cast<int>(values.size())); });
    return values;
}

// No separator stands before the first integer or after the last, so the text can be searched for
// within a file and put in its place byte for byte.
std::string Line(const TMelod& melody, const std::string& separator = " ") {
    std::string text;
    for (int p = 1; p <= MelodyLength; ++p)
        text += (p > 1 ? separator : "") + std::to_string(melody[p]);
    return text;
}

// A file laid out as a user might: each row's own spacing, a comment-free
// trailer after a byte 26.
std::string HandLaidFile() {
    std::string text;
    // Odd rows are spaced with two blanks and even ones with tabs, and every third row ends in a
    // bare LF.
    for (int m = 1; m <= InputMelodyCount; ++m)
        text += Line(Melody(m), m % 2 ? "  " : "\t") + (m % 3 ? "\r\n" : "\n");
    return text + "\x1a trailing words";
}

TEST(WriteSourceRow, ReplacesOnlyTheRowsBytes) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    const std::string before = HandLaidFile();
    WriteBytes(path, before);
    ::chmod(path.c_str(), 0640);
    WriteSourceRow(path, 5, Melody(30));
    const std::string after = ReadBytes(path);
    // Everything before row 5's first integer and after its last is unchanged.
    const std::string old5 = Line(Melody(5), "  ");
    const std::size_t at = before.find(old5);
    ASSERT_NE(at, std::string::npos);
    // The new row is written with single blanks. The old spacing survives only outside the row's
    // first and last integer.
    EXPECT_EQ(after, before.substr(0, at) + Line(Melody(30)) + before.substr(at + old5.size()));
    const std::vector<std::int32_t> values = ReadAll(path);
    for (int m = 1; m <= InputMelodyCount; ++m)
        for (int p = 1; p <= MelodyLength; ++p)
            ASSERT_EQ(values[(m - 1) * 64 + p - 1], (m == 5 ? Melody(30) : Melody(m))[p]);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // A single entry in the folder means that the write left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

TEST(WriteSourceRow, AShortFileIsFilledWithZerosUpToTheRow) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    // Row 2 stops after three integers and there are no rows 3 and 4, so the write has to complete
    // the one and supply the others.
    WriteBytes(path, Line(Melody(1)) + "\r\n1 2 3");
    WriteSourceRow(path, 4, Melody(20));
    const std::vector<std::int32_t> values = ReadAll(path);
    EXPECT_EQ(values[64], 1);
    EXPECT_EQ(values[66], 3);
    // The fourth integer of row 2, the first that the file lacked.
    EXPECT_EQ(values[67], 0);
    EXPECT_EQ(values[3 * 64], Melody(20)[1]);
    EXPECT_EQ(values[4 * 64], 0);
    // The 7 is CR LF and the five bytes of 1 2 3: what was there stays, and the zeros come after
    // it.
    EXPECT_EQ(ReadBytes(path).substr(0, Line(Melody(1)).size() + 7), Line(Melody(1)) + "\r\n1 2 3");
}

TEST(WriteSourceRow, ABadFileOrAMissingOneIsLeftAsItWas) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    EXPECT_THROW(WriteSourceRow(path, 1, Melody(1)), EInOutError);
    EXPECT_FALSE(std::filesystem::exists(path));
    WriteBytes(path, "1 2 3a 4");
    // The token 3a is no integer, so the write fails even though it lies in the very row being
    // replaced.
    EXPECT_THROW(WriteSourceRow(path, 1, Melody(1)), EInOutError);
    EXPECT_EQ(ReadBytes(path), "1 2 3a 4");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
}

// Held by another instance (a reader's shared lock), the write waits and
// then fails as a held file, with the file as it was.
TEST(WriteSourceRow, AFileHeldByAnotherInstanceIsReportedSo) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    WriteBytes(path, HandLaidFile());
    // A flock lock belongs to the open file and not to the process, so this second descriptor
    // stands in the way of the write just as another program's would.
    const int reader = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(::flock(reader, LOCK_SH), 0);
    auto& seams = TextFileTestSeams();
    auto clock = std::chrono::steady_clock::now();
    // Time moves only when the code under test sleeps, so the whole wait runs out at once.
    seams.now = [&] { return clock; };
    seams.sleep = [&](std::chrono::milliseconds d) { clock += d; };
    try {
        WriteSourceRow(path, 2, Melody(40));
        FAIL() << "written";
    } catch (const EInOutError& error) {
        EXPECT_TRUE(error.HeldByAnotherInstance());
    }
    // The two functions refer to the local clock, so they must not outlive this test.
    seams = {};
    ::close(reader);
    EXPECT_EQ(ReadBytes(path), HandLaidFile());
}

// Another writer that replaces the file by a rename while this one has it
// open and waits for its lock (an editor saving it, another import of a
// row): the row goes into the content the name leads to once locked, and
// the other writer's change stays.
TEST(WriteSourceRow, AFileReplacedWhileWaitingIsReopenedAndItsChangeKept) {
    for (const bool byAnotherRow : {false, true}) {
        TempFolder folder;
        const std::string path = folder.File("Muz72IN.TXT");
        WriteBytes(path, HandLaidFile());
        std::string edited = HandLaidFile();
        edited.replace(0, 1, "9");
        auto& seams = TextFileTestSeams();
        bool stepped = false;
        seams.beforeLock = [&] {
            if (stepped)
                return;
            stepped = true;
            if (byAnotherRow) {
                WriteSourceRow(path, 1, Melody(50));
            } else {
                WriteBytes(path + ".new", edited);
                ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
            }
        };
        WriteSourceRow(path, 2, Melody(40));
        seams = {};
        const std::vector<std::int32_t> values = ReadAll(path);
        EXPECT_EQ(values[0], byAnotherRow ? Melody(50)[1] : 9) << byAnotherRow;
        EXPECT_EQ(values[64], Melody(40)[1]) << byAnotherRow;
        EXPECT_EQ(values[2 * 64], Melody(3)[1]) << byAnotherRow;
    }
}

// A name that goes on leading to another file is as good as held: the
// write gives up at the wait's end, says so, and changes nothing.
TEST(WriteSourceRow, ANameThatKeepsMovingIsReportedAsHeld) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    WriteBytes(path, HandLaidFile());
    auto& seams = TextFileTestSeams();
    auto clock = std::chrono::steady_clock::now();
    seams.now = [&] { return clock; };
    seams.sleep = [&](std::chrono::milliseconds d) { clock += d; };
    int replaced = 0;
    seams.beforeLock = [&] {
        WriteBytes(path + ".new", HandLaidFile());
        ASSERT_EQ(::rename((path + ".new").c_str(), path.c_str()), 0);
        clock += std::chrono::milliseconds(100);
        ++replaced;
    };
    try {
        WriteSourceRow(path, 2, Melody(40));
        ADD_FAILURE() << "written";
    } catch (const EInOutError& error) {
        EXPECT_TRUE(error.HeldByAnotherInstance());
    }
    seams = {};
    EXPECT_GT(replaced, 1);
    EXPECT_EQ(ReadBytes(path), HandLaidFile());
}

// A write killed while it is under way leaves no file behind: the new file
// has no name until it takes the old one's place. Killed here when it is
// complete, the moment before.
TEST(WriteSourceRow, AKilledWriteLeavesNothingBehind) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    WriteBytes(path, HandLaidFile());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SourceFileWriteTestSeams().beforeCommit = [] { ::raise(SIGKILL); };
        WriteSourceRow(path, 2, Melody(40));
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 1);
    EXPECT_EQ(ReadBytes(path), HandLaidFile());
}

// Where the file system has no files without a name, the temporaries that a
// killed write left (unlocked) are removed by the next; one in use is not.
TEST(WriteSourceRow, StaleTemporariesAreRemovedByTheNextWrite) {
    TempFolder folder;
    const std::string path = folder.File("Muz72IN.TXT");
    WriteBytes(path, HandLaidFile());
    const std::string stale = folder.File(std::string(ExportFile::TemporaryPrefix) + "abcDEF" +
                                          ExportFile::TemporarySuffix);
    const std::string inUse = folder.File(std::string(ExportFile::TemporaryPrefix) + "ghiJKL" +
                                          ExportFile::TemporarySuffix);
    WriteBytes(stale, "left by a killed write");
    WriteBytes(inUse, "being written");
    const int holder = ::open(inUse.c_str(), O_RDONLY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    ExportFileTestSeams().withoutUnnamedFiles = true;
    WriteSourceRow(path, 2, Melody(40));
    ExportFileTestSeams() = {};
    ::close(holder);
    EXPECT_FALSE(std::filesystem::exists(stale));
    EXPECT_TRUE(std::filesystem::exists(inUse));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 2);
    EXPECT_EQ(ReadAll(path)[64], Melody(40)[1]);
}

TEST(WriteSourceFile, ElevenLinesAsTheSampleFileIsWritten) {
    TempFolder folder;
    const std::string path = folder.File("new.txt");
    // Element 0 is unused: melodies are numbered from 1 to InputMelodyCount.
    std::array<TMelod, InputMelodyCount + 1> melodies{};
    std::string expected;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        melodies[m] = Melody(m * 3);
        expected += Line(melodies[m]) + "\r\n";
    }
    WriteSourceFile(path, melodies);
    EXPECT_EQ(ReadBytes(path), expected);
    // Index 703, the last of the file's 704 integers.
    EXPECT_EQ(ReadAll(path)[10 * 64 + 63], melodies[11][64]);
}

} // namespace
