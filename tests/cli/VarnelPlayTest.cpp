// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "melody_data/MuzTypeUnit.h"
#include "melody_data/UserMessages.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/MidiFileReader.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Source melody 1 is all 13; melody 2 the table, then two empty notes and two
// outside it; the list holds one melody of single digits.
MelodyFileBytes PlayFiles() {
    std::string source;
    for (int p = 1; p <= 64; ++p)
        source += "13 ";
    source += "\r\n";
    // These 60 notes and the four values after them make the 64 of a melody. The tail matters to
    // the expected tones: 61 gives a rest, while the zeros and -5 give no line.
    for (int p = 1; p <= 60; ++p)
        source += std::to_string(p) + ' ';
    source += "0 0 61 -5\r\n";
    for (int m = 3; m <= 11; ++m) {
        // Melodies 3 to 11 stay within 1 to 24: for m = 3, position 1 gives 3 % 24 + 1 = 4 and
        // position 8 gives 24 % 24 + 1 = 1. With no empty note among them, each gives 64 tone
        // lines.
        for (int p = 1; p <= 64; ++p)
            source += std::to_string((m * p) % 24 + 1) + ' ';
        source += "\r\n";
    }
    std::string order1, order2;
    for (int p = 1; p <= 64; ++p) {
        order1 += std::to_string(p) + ' ';
        order2 += std::to_string(65 - p) + ' ';
    }
    // The strings go in the order source, orders, list. The list notes run from 2 at position 1 to
    // 9 at position 8, then 1 at position 9; none is 0, so all 64 sound.
    return {source, order1 + "\r\n" + order2 + "\r\n",
            ListRecord(MelodyOf([](int p) { return p % 9 + 1; }))};
}

// Gives each test a fresh folder with the files of PlayFiles and its own note table from
// BuildNotaFreq. Expected frequencies are looked up in that table, while the literal 440 for note
// 13 pins one of them independently.
class VarnelPlayTest : public ::testing::Test {
  protected:
    void SetUp() override { BuildNotaFreq(state); }

    // Builds the lines expected for notes of the table: the frequency, then the duration in
    // milliseconds. The index into NotaFreq is not checked, so callers pass 1 to 60 and add the
    // line of a rest, "0 400", themselves.
    std::string NoteLines(const std::vector<int>& notes) {
        std::string text;
        for (int n : notes)
            text += std::to_string(state.NotaFreq[n]) + " 400\n";
        return text;
    }

    // dir must stay declared before folder: members are initialised in this order, and folder
    // takes its path from dir.
    TempWorkDir dir{PlayFiles()};
    const std::string folder = dir.Path().string();
    MelodyState state;
};

TEST_F(VarnelPlayTest, TonesOfASourceMelody) {
    std::string thirteens;
    for (int i = 0; i < 64; ++i)
        thirteens += "440 400\n";
    std::vector<int> table;
    for (int n = 1; n <= 60; ++n)
        table.push_back(n);
    struct Case {
        std::string arguments;
        std::string out;
        std::string err;
    };
    // Melody 2 gives 61 lines, not 64: its 60 table notes and one rest for 61. Number 0 falls back
    // to melody 1 with a message on the error stream. In the last case the single quotes keep the
    // shell from expanding $1, so varnel itself gets the space, the sign and the $ prefix, and
    // still reads melody 1.
    const Case cases[] = {
        {"tones source 1", thirteens, ""},
        {"tones source 2", NoteLines(table) + "0 400\n", ""},
        {"tones source 0", thirteens, std::string(SourceBelowOneMessage) + "\n"},
        {"tones source ' +$1'", thirteens, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = RunVarnel(c.arguments);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
    // A number above 11 still prints a melody. The count rules out melody 2, with its 61 lines;
    // which of the others was taken is not checked here.
    const VarnelResult high = RunVarnel("tones source 12");
    EXPECT_EQ(high.err, std::string(SourceAboveElevenMessage) + "\n");
    EXPECT_EQ(Lines(high.out).size(), 64u);
}

TEST_F(VarnelPlayTest, TonesOfAListMelody) {
    std::vector<int> notes;
    for (int p = 1; p <= 64; ++p)
        notes.push_back(p % 9 + 1);
    const VarnelResult run = RunVarnel("tones list 1");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, NoteLines(notes));
    const VarnelResult beyond = RunVarnel("tones list 5");
    EXPECT_EQ(beyond.out, NoteLines(notes));
    EXPECT_EQ(beyond.err, std::string(NoSuchMelodyLastReadMessage) + "\n");
}

TEST_F(VarnelPlayTest, TonesOfTheBESM4SequenceWithItsSeparators) {
    const VarnelResult run = RunVarnel("tones besm4");
    EXPECT_EQ(run.exitCode, 0);
    const std::vector<std::string> lines = Lines(run.out);
    // The size is asserted first because the loop indexes up to 154. Counting from 0, the
    // separators close runs of 27, 34, 45 and 45 notes: 151 notes and 4 separators make 155 lines.
    ASSERT_EQ(lines.size(), 155u);
    for (std::size_t k : {27u, 62u, 108u, 154u})
        EXPECT_EQ(lines[k], "10 2000");
}

// Composes in one run and plays in another, so it also requires that equal options give the same
// melody in separate processes.
TEST_F(VarnelPlayTest, TonesOfANewMelodyAreTheComposedNotes) {
    const VarnelResult compose = RunVarnel("compose --order 2 --minstat 2");
    ASSERT_EQ(compose.exitCode, 0) << compose.err;
    // A composed melody may reach above the table: those notes are rests.
    std::string expected;
    std::istringstream in(compose.out);
    // Reads numbers until something is not an integer. Notes above 60 are handled before
    // NoteLines, which must not index past the table; 0 and below add no line, as in source melody
    // 2.
    for (int n; in >> n;)
        if (n > 60)
            expected += "0 400\n";
        else if (n >= 1)
            expected += NoteLines({n});
    const VarnelResult tones = RunVarnel("tones new --order 2 --minstat 2");
    EXPECT_EQ(tones.exitCode, 0);
    EXPECT_EQ(tones.out, expected);
}

TEST_F(VarnelPlayTest, PlayWritesWavAndMidiTogether) {
    const VarnelResult run = RunVarnel("play source 1 --wav a.wav --midi a.mid");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "");
    SF_INFO info{};
    SNDFILE* wav = sf_open((folder + "/a.wav").c_str(), SFM_READ, &info);
    ASSERT_NE(wav, nullptr);
    // 64 notes of 400 ms last 25.6 s, and 25.6 * 44100 frames per second is 1128960. A lost or
    // doubled note would move the count by 17640.
    EXPECT_EQ(info.frames, 1128960);
    sf_close(wav);
    EXPECT_EQ(ReadBytes(folder + "/a.mid").substr(0, 4), "MThd");

    const VarnelResult midiOnly = RunVarnel("play --midi b.mid besm4");
    EXPECT_EQ(midiOnly.exitCode, 2); // the file options follow the target
    EXPECT_EQ(RunVarnel("play besm4 --midi b.mid").exitCode, 0);
    EXPECT_EQ(ReadBytes(folder + "/b.mid").substr(0, 4), "MThd");
}

// The MIDI file keeps the scores' time and keys: 4/4 at 150 quarters a
// minute, a tick a millisecond, and each BESM-4 melody's key signature at the
// note that begins it, after the 2 s pause of the melody before.
TEST_F(VarnelPlayTest, MidiHasTheScoresTimeAndEachMelodysKey) {
    ASSERT_EQ(RunVarnel("play besm4 --midi b.mid --tempered").exitCode, 0);
    const MidiFile file = ReadMidiFile(folder + "/b.mid");
    ASSERT_TRUE(file.complete);
    EXPECT_EQ(file.division, 400);
    std::vector<std::vector<std::uint8_t>> keys;
    std::vector<MidiEvent> timing; // the tempo and the time signature
    std::uint64_t lastOff = 0;
    for (std::size_t i = 0; i < file.events.size(); ++i) {
        const MidiEvent& event = file.events[i];
        if (event.status == 0xFF && (event.data[0] == 0x51 || event.data[0] == 0x58))
            timing.push_back(event);
        if (event.status == 0x80)
            lastOff = event.tick;
        if (event.status != 0xFF || event.data[0] != 0x59)
            continue;
        keys.push_back({event.data[1], event.data[2]});
        if (keys.size() == 1) {
            EXPECT_EQ(event.tick, 0u);
            continue;
        }
        ASSERT_LT(i + 1, file.events.size());
        EXPECT_EQ(file.events[i + 1].status, 0x90) << keys.size();
        EXPECT_EQ(file.events[i + 1].tick, event.tick) << keys.size();
        EXPECT_GE(event.tick, lastOff + 2000) << keys.size();
    }
    EXPECT_EQ(timing, (std::vector<MidiEvent>{{0, 0xFF, {0x51, 0x06, 0x1A, 0x80}},
                                              {0, 0xFF, {0x58, 4, 2, 24, 8}}}));
    // G sharp minor, C sharp minor, B flat minor, B minor.
    EXPECT_EQ(keys, (std::vector<std::vector<std::uint8_t>>{{5, 1}, {4, 1}, {0xFB, 1}, {2, 1}}));
}

// A melody without a tone to play, an empty list read back or a new melody
// of an order that decides nothing, gives a WAV file of no sample that
// another reader takes: its RIFF size is its length less 8.
TEST_F(VarnelPlayTest, AnExportOfNoToneIsAWavFileOthersRead) {
    // With the list emptied, numbers 1 and 5 alike find no melody to play. The second pass exports
    // over the file of the first.
    WriteBytes(folder + "/Muz72Out.TXT", "");
    for (const char* target : {"list 1", "list 5"}) {
        SCOPED_TRACE(target);
        const VarnelResult run = RunVarnel(std::string("play ") + target + " --wav empty.wav");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::string bytes = ReadBytes(folder + "/empty.wav");
        ASSERT_GE(bytes.size(), 44u);
        std::uint32_t riffSize = 0;
        // The size is stored low byte first, so the loop starts at the highest byte. In a 44-byte
        // file the bytes are 24 00 00 00 in hexadecimal, which gives 0x24 = 36 = 44 - 8. Without
        // the cast, a byte of 0x80 or more would be sign-extended where char is signed and spoil
        // the higher bits.
        for (int i = 7; i >= 4; --i)
            riffSize = riffSize << 8 | static_cast<unsigned char>(bytes[i]);
        EXPECT_EQ(riffSize, bytes.size() - 8);
        // Python's wave module reads the file without libsndfile. The script stands in single
        // quotes for the shell, so its own string uses double quotes.
        const VarnelResult read = RunProgram(VARNEL_PYTHON3, "-c 'import wave\n"
                                                             "w = wave.open(\"empty.wav\")\n"
                                                             "print(w.getnframes())'");
        EXPECT_EQ(read.exitCode, 0) << read.err;
        EXPECT_EQ(read.out, "0\n") << read.err;
    }
}

TEST_F(VarnelPlayTest, BadUsageAndErrors) {
    struct Case {
        std::string arguments;
        int exitCode;
        std::string errPart;
    };
    // Bad usage must give exit 2, no output and exactly one line on the error stream. Just a part
    // of that line is compared, so its other words may change freely.
    const Case cases[] = {
        {"tones", 2, "использование: varnel tones"},
        {"tones tune 1", 2, "неизвестная цель «tune»"},
        {"tones source", 2, "после source нужно одно число"},
        {"tones source 1 2", 2, "после source нужно одно число"},
        {"tones besm4 1", 2, "besm4 не принимает аргументов"},
        {"tones new --tempo 3", 2, "неизвестный аргумент «--tempo»"},
        {"tones besm4 --wav x.wav", 2, "besm4 не принимает аргументов"},
        {"play besm4 --wav", 2, "после --wav нужно имя файла"},
        {"play besm4 --wav x.wav --wav y.wav", 2, "--wav указан дважды"},
        {"tones source abc", 2, "is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = RunVarnel(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find(c.errPart), std::string::npos) << run.err;
        EXPECT_EQ(Lines(run.err).size(), 1u) << run.err;
    }
}

// A file in a folder that is not there: the report names the file once,
// and says that its folder does not exist, in the language of the run; an
// import from such a folder says the same.
TEST_F(VarnelPlayTest, AFileInAMissingFolderIsNamedWithItsFolder) {
    struct Case {
        const char* arguments;
        const char* folder;
    };
    for (const Case& c :
         {Case{"play source 1 --wav nodir/a.wav", "nodir"},
          Case{"play besm4 --midi no/such/x.mid", "no/such"},
          Case{"play list 1 --wav a.wav --midi nodir/a.mid", "nodir"},
          Case{"play besm4 --ly=nodir/a.ly", "nodir"},
          Case{"show besm4 --svg nodir/a.svg", "nodir"},
          Case{"show besm4 --png nodir/a.png", "nodir"}, Case{"import nodir/a.mid", "nodir"},
          Case{"import a/b/c/tune.abc --from 2", "a/b/c"}}) {
        SCOPED_TRACE(c.arguments);
        const std::string words = c.arguments;
        std::string named = words.substr(words.find(c.folder));
        named = named.substr(0, named.find(' '));
        const VarnelResult run = RunVarnel(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, named + ": каталог " + c.folder + " не существует.\n");
        const VarnelResult english = RunVarnel(c.arguments, {.setUp = "export LANGUAGE=en"});
        EXPECT_EQ(english.err, named + ": the folder " + c.folder + " does not exist.\n");
    }
    // A path through a file is still the runtime's invalid file name.
    const VarnelResult throughFile = RunVarnel("play besm4 --wav Muz72IN.TXT/a.wav");
    EXPECT_EQ(throughFile.err, "Invalid file name - Muz72IN.TXT/a.wav.\n");
    // Other file errors still name their file first.
    std::remove((folder + "/Muz72Out.TXT").c_str());
    EXPECT_EQ(RunVarnel("read 1").err, "Muz72Out.TXT: The specified file was not found.\n");
}

// Even besm4, which takes no melody number, stops with 217 when the source file is missing: the
// start-up does not depend on the target.
TEST_F(VarnelPlayTest, EveryTargetNeedsTheStartUp) {
    std::remove((folder + "/Muz72IN.TXT").c_str());
    for (const char* arguments : {"tones besm4", "tones source 1", "play besm4 --wav x.wav"}) {
        SCOPED_TRACE(arguments);
        const VarnelResult run = RunVarnel(arguments);
        EXPECT_EQ(run.exitCode, 217);
        EXPECT_EQ(run.err.rfind("Runtime error 217 at ", 0), 0u) << run.err;
    }
}

// Every file of the folder with its bytes.
std::map<std::string, std::string> FolderContent(const std::string& folder) {
    // The map sorts by name, so snapshots compare equal whatever order the directory iterator
    // takes. A changed byte, a removed file or a leftover temporary makes them differ. A subfolder
    // counts by its name alone; its files are not compared.
    std::map<std::string, std::string> content;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        content[entry.path().filename().string()] =
            entry.is_directory() ? "(folder)" : ReadBytes(entry.path().string());
    }
    return content;
}

TEST_F(VarnelPlayTest, AnExportNeverReplacesAMelodyFile) {
    std::filesystem::create_directory(folder + "/sub");
    // A relative link target is resolved from the link's own folder, so the bare name is enough.
    // Neither link is named like a melody file: comparing names alone would not find what they
    // lead to.
    ASSERT_EQ(::symlink("Muz72Out.TXT", (folder + "/list.wav").c_str()), 0);
    ASSERT_EQ(::link((folder + "/Posledovatel.TXT").c_str(), (folder + "/orders.mid").c_str()), 0);
    const std::map<std::string, std::string> before = FolderContent(folder);
    struct Case {
        std::string arguments;
        std::string target;
        std::string melodyFile;
    };
    // target is the name as typed, melodyFile the one the report gives for it. ok.wav would be
    // allowed by itself, so both targets must be checked before either is written. In the last
    // case the refusal must also come before the append.
    const Case cases[] = {
        {"play source 1 --wav Muz72Out.TXT", "Muz72Out.TXT", "Muz72Out.TXT"},
        {"play besm4 --midi Muz72IN.TXT", "Muz72IN.TXT", "Muz72IN.TXT"},
        {"play besm4 --midi ./Posledovatel.TXT", "./Posledovatel.TXT", "Posledovatel.TXT"},
        {"play besm4 --wav sub/../Muz72IN.TXT", "sub/../Muz72IN.TXT", "Muz72IN.TXT"},
        {"play besm4 --wav '" + folder + "/Muz72Out.TXT'", folder + "/Muz72Out.TXT",
         "Muz72Out.TXT"},
        {"play besm4 --wav list.wav", "list.wav", "Muz72Out.TXT"},          // a symbolic link
        {"play besm4 --midi orders.mid", "orders.mid", "Posledovatel.TXT"}, // a hard link
        {"play besm4 --wav ok.wav --midi list.wav", "list.wav", "Muz72Out.TXT"},
        {"play new --append --midi Muz72Out.TXT", "Muz72Out.TXT", "Muz72Out.TXT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = RunVarnel(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, c.target + " \u2014 файл мелодий " + c.melodyFile +
                               "; выберите для экспорта другое имя\n");
        EXPECT_EQ(FolderContent(folder), before); // nothing written, ok.wav neither
        const VarnelResult english = RunVarnel(c.arguments, {.setUp = "export LANGUAGE=en"});
        EXPECT_EQ(english.exitCode, 1);
        EXPECT_EQ(english.err, c.target + " is the melody file " + c.melodyFile +
                                   "; choose another name for the export\n");
    }
}

TEST_F(VarnelPlayTest, WavAndMidiMayNotNameOneFile) {
    // The stream is a temporary, so the file is written and closed by the end of this statement,
    // before varnel looks at it.
    std::ofstream(folder + "/old.out", std::ios::binary) << "kept";
    ASSERT_EQ(::symlink("old.out", (folder + "/same.out").c_str()), 0);
    // fresh.out does not exist, so this link dangles: writing through it would create the very
    // file that the other option names.
    ASSERT_EQ(::symlink("fresh.out", (folder + "/dangling.out").c_str()), 0);
    const std::map<std::string, std::string> before = FolderContent(folder);
    for (const auto& [wav, midi] : std::vector<std::pair<std::string, std::string>>{
             {"fresh.out", "fresh.out"},    // neither exists yet
             {"fresh.out", "./fresh.out"},  // nor here: the same place
             {"dangling.out", "fresh.out"}, // a link to where the other goes
             {"old.out", "same.out"},       // one file, two names
             {"old.out", "old.out"},
         }) {
        SCOPED_TRACE(wav + " " + midi);
        const std::string arguments = "play besm4 --wav " + wav + " --midi " + midi;
        const VarnelResult run = RunVarnel(arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "--wav " + wav + " и --midi " + midi +
                               " указывают на один файл; дайте каждому экспорту своё имя\n");
        const VarnelResult english = RunVarnel(arguments, {.setUp = "export LANGUAGE=en"});
        EXPECT_EQ(english.exitCode, 1);
        EXPECT_EQ(english.err, "--wav " + wav + " and --midi " + midi +
                                   " name the same file; give each export its own name\n");
        EXPECT_EQ(FolderContent(folder), before);
    }
}

// A file-size limit stands in for a full disk. The limit of the shell is in
// blocks of 512 bytes: every export here is larger than one block (a MIDI
// file of the BESM-4 melodies is about 1.4 KB).
TEST_F(VarnelPlayTest, AFailedExportLeavesTheTargetsAndTheListAsTheyWere) {
    std::ofstream(folder + "/old.wav", std::ios::binary) << "the previous WAV";
    std::ofstream(folder + "/old.mid", std::ios::binary) << "the previous MIDI";
    const std::map<std::string, std::string> before = FolderContent(folder);
    struct Case {
        std::string arguments;
        std::string failedFile;
    };
    const Case cases[] = {
        {"play source 1 --wav old.wav", "old.wav"},
        {"play besm4 --midi old.mid", "old.mid"},
        {"play source 1 --wav new.wav", "new.wav"},
        {"play besm4 --midi new.mid", "new.mid"},
        {"play new --append --wav old.wav", "old.wav"},
        {"play new --order 2 --append --wav new.wav", "new.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = RunVarnel(c.arguments, {.setUp = "ulimit -f 1"});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, c.failedFile + ": I/O error " + std::to_string(EFBIG) + ".\n");
        EXPECT_EQ(FolderContent(folder), before); // no temporary, no appended melody
    }

    // A folder that is not there: the export's error, and nothing appended.
    const VarnelResult missing = RunVarnel("play new --append --midi no/such/x.mid");
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "no/such/x.mid: каталог no/such не существует.\n");
    EXPECT_EQ(FolderContent(folder), before);

    // Without the limit the same export replaces the target and appends.
    const VarnelResult done = RunVarnel("play new --append --midi old.mid");
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_EQ(done.err, std::string(MelodyAppendedMessage) + "\n");
    EXPECT_EQ(ReadBytes(folder + "/old.mid").substr(0, 4), "MThd");
    EXPECT_EQ(ReadBytes(folder + "/Muz72Out.TXT").size(), before.at("Muz72Out.TXT").size() + 194);
}

// What is not a regular file has nothing to keep and cannot be replaced: an
// export to a pipe or a device is written to it directly, with no temporary
// file.
TEST_F(VarnelPlayTest, AnExportToAPipeOrADeviceIsWrittenInPlace) {
    // The arguments reach a shell, so the pipe to head works. The exit code is not checked, since
    // a pipeline returns that of its last command, here head.
    const VarnelResult piped = RunVarnel("play besm4 --midi /dev/stdout | head -c 4");
    EXPECT_EQ(piped.out, "MThd");
    EXPECT_EQ(piped.err, "");
    const VarnelResult device = RunVarnel("play source 1 --wav /dev/null --midi /dev/null");
    EXPECT_EQ(device.exitCode, 1); // one device, two exports
    const VarnelResult discarded = RunVarnel("play source 1 --wav /dev/null");
    EXPECT_EQ(discarded.exitCode, 0) << discarded.err;
    struct stat info {};
    ASSERT_EQ(::stat("/dev/null", &info), 0);
    // Renaming a temporary over the target would leave a regular file here, so a character device
    // shows that the device itself was written to.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
    EXPECT_EQ(FolderContent(folder).size(), 3u); // the melody files only
}

} // namespace
