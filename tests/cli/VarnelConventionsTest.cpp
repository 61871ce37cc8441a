// SPDX-License-Identifier: GPL-3.0-or-later
// varnel follows the conventions of the tools beside it: "-" is standard
// output for every file option and standard input for import, and every
// option with a value takes it as "--option=value" too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "melody_data/MuzTypeUnit.h"
#include "tests/support/ExportContent.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"
#include "workbench/ExportFormats.h"

namespace {

// Google Test builds a new fixture object for each test, so each one starts from the same melody
// files and an empty output list. The tests then run varnel as a separate program and look only at
// its exit code, its two output streams and the files it leaves, mostly by comparing two runs that
// must agree.
class VarnelConventions : public ::testing::Test {
  protected:
    VarnelConventions() {
        // A fixed formula gives melodies known in advance: the remainder is 0..59, so the notes
        // lie in 1..60. Melody 3 has 21 + 5 = 26, hence note 27, at position 1 and note 32 at
        // position 2. Neighbouring positions always differ, and the pattern repeats after 12
        // positions.
        WriteMelodyFiles([](int m, int p) { return (m * 7 + p * 5) % 60 + 1; });
        WriteBytes(OutputFileName, "");
    }
    // Being a member, it is constructed before the constructor body runs, so the files above are
    // written once it is in place, and it is destroyed only after the test body has ended.
    TempWorkDir dir_;
};

// One row of the table below: an export option together with the command that takes it. The same
// option may stand under both play and show, since each command has to accept the hyphen itself.
struct FileOption {
    const char* command;
    const char* option;
    // Tells NotAFileOf which format the bytes must have.
    ExportFormat format;
};

// Written out, not read from the table of formats, so that a format left
// without "-" fails.
const FileOption FileOptions[] = {
    {"play", "--wav", ExportFormat::Wav},           {"play", "--midi", ExportFormat::Midi},
    {"play", "--musicxml", ExportFormat::MusicXml}, {"play", "--abc", ExportFormat::Abc},
    {"play", "--ly", ExportFormat::LilyPond},       {"show", "--svg", ExportFormat::Svg},
    {"show", "--png", ExportFormat::Png},           {"show", "--musicxml", ExportFormat::MusicXml},
    {"show", "--abc", ExportFormat::Abc},           {"show", "--ly", ExportFormat::LilyPond},
};

// Runs each row three times: to a file, to "-", and to "-" beside a second export. The first run
// supplies the bytes that the other two must reproduce on standard output.
TEST_F(VarnelConventions, EveryFileOptionWritesAHyphenToStandardOutput) {
    for (const FileOption& c : FileOptions) {
        const std::string words = std::string(c.command) + " source 3 " + c.option;
        SCOPED_TRACE(words);
        // The name has no extension, so only the option can tell varnel which format to write.
        const VarnelResult toFile = RunVarnel(words + " file");
        ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
        const VarnelResult toOutput = RunVarnel(words + " -");
        ASSERT_EQ(toOutput.exitCode, 0) << toOutput.err;
        EXPECT_EQ(toOutput.err, "");
        // The comparison with the file would also pass if both runs wrote the same wrong format,
        // so the content is checked on its own; an empty answer means it is of that format.
        EXPECT_EQ(NotAFileOf(c.format, toOutput.out), "");
        // Compared inside EXPECT_TRUE, so that a mismatch does not print whole binary files, as
        // EXPECT_EQ would.
        EXPECT_TRUE(toOutput.out == ReadBytes("file")) << "the same bytes as the file's";
        EXPECT_NE(::access("-", F_OK), 0) << "no file named -";
        // The other exports of the command still go to their files.
        const std::string other = c.option == std::string("--abc") ? "--ly" : "--abc";
        // The second export is --abc, or --ly in the rows that already test --abc, so no option is
        // given twice; both commands accept either one.
        const VarnelResult both = RunVarnel(words + " - " + other + " other");
        EXPECT_EQ(both.exitCode, 0) << both.err;
        EXPECT_TRUE(both.out == toOutput.out);
        EXPECT_FALSE(ReadBytes("other").empty());
    }
}

// Standard output is the file it was opened on: two exports cannot both be
// written there, and it may be neither a melody file nor another export.
TEST_F(VarnelConventions, StandardOutputIsCheckedAsTheFileItIs) {
    // 2 + 64 * 3 = 194 bytes of blank text, put in place of the empty list so that truncating the
    // file would show as well as appending to it.
    const std::string list = "\r\n" + std::string(64 * 3, ' ');
    WriteBytes(OutputFileName, list);
    struct Case {
        const char* arguments;
        const char* err;
    };
    // The shell handles the redirections in the arguments, so "-" stands for a.wav in the second
    // case and for the melody list in the third. The first case needs no redirection, as both
    // exports name standard output. In the second the message names --wav first although --midi
    // was given first.
    for (const Case& c : {
             Case{"show besm4 --svg - --png -",
                  "--svg - и --png - указывают на один файл; дайте каждому экспорту своё имя"},
             Case{"play source 1 --midi - --wav a.wav >a.wav",
                  "--wav a.wav и --midi - указывают на один файл; дайте каждому экспорту своё "
                  "имя"},
             Case{"show source 1 --svg - >>Muz72Out.TXT",
                  "- — файл мелодий Muz72Out.TXT; выберите для экспорта другое имя"},
         }) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult run = RunVarnel(c.arguments);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.err) + "\n");
        // In the third case standard output appends to this very file, so anything written before
        // the refusal would show here.
        EXPECT_TRUE(ReadBytes(OutputFileName) == list);
    }
}

// sweep's standard output holds its rows: its picture needs a file.
TEST_F(VarnelConventions, SweepsPictureIsNoStandardOutput) {
    const VarnelResult run = RunVarnel("sweep --svg -");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text; the usage line that follows is left open.
    EXPECT_EQ(run.err.rfind("--svg - записал бы картинку в стандартный вывод, где строки "
                            "перебора; дайте ей имя файла; использование: varnel sweep ",
                            0),
              0u)
        << run.err;
    EXPECT_NE(::access("-", F_OK), 0);
}

// Every tune format that varnel writes is read back from standard input as
// from its file.
TEST_F(VarnelConventions, ImportReadsAHyphenFromStandardInput) {
    // All three formats are saved under the one name "tune", so the name cannot tell import which
    // format it reads.
    for (const char* option : {"--midi", "--musicxml", "--abc"}) {
        SCOPED_TRACE(option);
        const VarnelResult exported = RunVarnel(std::string("play source 5 ") + option + " -");
        ASSERT_EQ(exported.exitCode, 0) << exported.err;
        WriteBytes("tune", exported.out);
        const VarnelResult fromFile = RunVarnel("import tune --json");
        ASSERT_EQ(fromFile.exitCode, 0) << fromFile.err;
        const VarnelResult fromInput = RunVarnel("import - --json", {.input = exported.out});
        ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
        std::string expected = fromFile.out;
        // The two JSON outputs may differ only in the name of the source, so that is replaced
        // before comparing. 13 is the length of the text searched for: 6 for the key with its
        // quotes, 1 for the colon, 6 for the value. If the text is absent, find gives npos and
        // replace throws, which fails the test.
        expected.replace(expected.find("\"file\":\"tune\""), 13, "\"file\":\"-\"");
        EXPECT_EQ(fromInput.out, expected);
        const VarnelResult report =
            RunVarnel("import - --from 2 --repeat", {.input = exported.out});
        EXPECT_EQ(report.out.rfind("Файл: - (", 0), 0u) << report.out;
    }
    // A compressed MusicXML too, made here with Python's zipfile.
    ASSERT_EQ(RunVarnel("show source 5 --musicxml score.musicxml").exitCode, 0);
    // The archive needs META-INF/container.xml, which names the score inside it. The script stands
    // in single quotes for the shell, so its double quotes reach Python unchanged, and the triple
    // backslash leaves Python an escaped quote within its own string.
    const VarnelResult zipped = RunProgram(
        VARNEL_PYTHON3, "-c 'import zipfile; z = zipfile.ZipFile(\"tune.mxl\", \"w\"); "
                        "z.writestr(\"META-INF/container.xml\", \"<container><rootfiles><rootfile "
                        "full-path=\\\"score.musicxml\\\"/></rootfiles></container>\"); "
                        "z.write(\"score.musicxml\"); z.close()'");
    ASSERT_EQ(zipped.exitCode, 0) << zipped.err;
    const VarnelResult mxlFile = RunVarnel("import tune.mxl --json");
    ASSERT_EQ(mxlFile.exitCode, 0) << mxlFile.err;
    const VarnelResult mxlInput = RunVarnel("import - --json", {.input = ReadBytes("tune.mxl")});
    ASSERT_EQ(mxlInput.exitCode, 0) << mxlInput.err;
    std::string expected = mxlFile.out;
    // 17 characters here, as the value "tune.mxl" with its quotes takes 10 instead of 6.
    expected.replace(expected.find("\"file\":\"tune.mxl\""), 17, "\"file\":\"-\"");
    EXPECT_EQ(mxlInput.out, expected);
    // The repeated hyphen is a mistake in the command line and ends with 2, although the input
    // itself holds a readable tune; the empty input below is well-formed as a command and ends
    // with 1.
    const VarnelResult twice = RunVarnel("import - tune -", {.input = ReadBytes("tune")});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.err.rfind("- указан дважды, а стандартный ввод читается один раз; "
                              "использование: varnel import ",
                              0),
              0u)
        << twice.err;
    const VarnelResult nothing = RunVarnel("import -");
    EXPECT_EQ(nothing.exitCode, 1);
    EXPECT_EQ(nothing.out, "");
}

// A file that holds no tune is refused as what it is, named as it was given.
TEST_F(VarnelConventions, ImportSaysWhatAFileThatHoldsNoTuneIs) {
    ASSERT_EQ(RunVarnel("play source 1 --wav a.wav").exitCode, 0);
    ASSERT_EQ(RunVarnel("show source 1 --svg a.svg --png a.png").exitCode, 0);
    // These three names promise a tune while the content is something else, so the kind reported
    // has to come from the first bytes. The zeros are added through the count constructor because
    // a string built from a literal would end at the first zero.
    WriteBytes("photo.abc", "\xFF\xD8\xFF\xE0" + std::string(60, '\0'));
    WriteBytes("paper.abc", "%PDF-1.7\n");
    WriteBytes("song.mid", "ID3\x04" + std::string(60, '\0'));
    struct Case {
        const char* file;
        // The file whose bytes go to standard input when file is "-", or null when file itself is
        // to be opened.
        const char* input;
        const char* kind;
        const char* english;
    };
    for (const Case& c : {
             Case{"a.wav", nullptr, "файл звука WAV", "a WAV sound file"},
             Case{"-", "a.wav", "файл звука WAV", "a WAV sound file"},
             Case{"a.png", nullptr, "картинка PNG", "a PNG picture"},
             Case{"a.svg", nullptr, "картинка SVG", "an SVG picture"},
             Case{"photo.abc", nullptr, "картинка JPEG", "a JPEG picture"},
             Case{"paper.abc", nullptr, "документ PDF", "a PDF document"},
             Case{"song.mid", nullptr, "файл звука", "a sound file"},
             Case{"Muz72IN.TXT", nullptr, "файл из одних чисел, как файлы мелодий программы",
                  "a file of numbers only, as the program's melody files are"},
             Case{"-", "Posledovatel.TXT", "файл из одних чисел, как файлы мелодий программы",
                  "a file of numbers only, as the program's melody files are"},
         }) {
        SCOPED_TRACE(c.file + std::string(c.input != nullptr ? c.input : ""));
        const std::string input = c.input != nullptr ? ReadBytes(c.input) : "";
        const VarnelResult run = RunVarnel(std::string("import ") + c.file, {.input = input});
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(c.file) + ": это " + c.kind +
                               ", а не мелодия MIDI, MusicXML или ABC\n");
        // setUp runs in the shell before varnel, so the same refusal is asked for again with
        // English messages.
        const VarnelResult english = RunVarnel(std::string("import ") + c.file,
                                               {.input = input, .setUp = "export LANGUAGE=en"});
        EXPECT_EQ(english.err, std::string(c.file) + ": this is " + c.english +
                                   ", not a MIDI, MusicXML or ABC tune\n");
    }
}

// The report names the position --from gives, not a note.
TEST_F(VarnelConventions, TheImportReportNamesTheFirstPositionAsFromsOwn) {
    const VarnelResult exported = RunVarnel("play source 5 --abc tune.abc");
    ASSERT_EQ(exported.exitCode, 0) << exported.err;
    const VarnelResult from = RunVarnel("import tune.abc --from 7 --repeat");
    ASSERT_EQ(from.exitCode, 0) << from.err;
    // The line breaks at both ends pin the whole line. Starting at position 7 of 64 leaves 58
    // notes, so --repeat has something to fill and the report says so.
    EXPECT_NE(from.out.find("\nПервая позиция (--from): 7; нот меньше 64, они повторены с неё\n"),
              std::string::npos)
        << from.out;
    // Without --from the report still names a position, the default 1, and has no remark about
    // repeating.
    const VarnelResult english = RunVarnel("import tune.abc", {.setUp = "export LANGUAGE=en"});
    EXPECT_NE(english.out.find("\nFirst position (--from): 1\n"), std::string::npos) << english.out;
}

// Each pair runs the same: the value after a blank, or after "=".
TEST_F(VarnelConventions, EveryOptionWithAValueTakesItAfterAnEqualsSign) {
    ASSERT_EQ(RunVarnel("play source 5 --abc tune.abc").exitCode, 0);
    struct Case {
        const char* apart;
        const char* joined;
    };
    // Each pair is compared with itself and not with a fixed result, so a row may also be a
    // command that fails, provided both forms fail with the same code and message.
    for (const Case& c : {
             Case{"compose --order 2 --minstat 3 --ranks 1,2,1,1,1,1,1",
                  "compose --order=2 --minstat=3 --ranks=1,2,1,1,1,1,1"},
             Case{"explain --minstat 2 --json", "explain --minstat=2 --json"},
             Case{"tones new --order 2", "tones new --order=2"},
             Case{"play new --ranks 2,1,1,1,1,1,1 --midi -",
                  "play new --ranks=2,1,1,1,1,1,1 --midi=-"},
             Case{"play source 3 --wav - --tempered", "play source 3 --wav=- --tempered"},
             Case{"play source 3 --musicxml -", "play source 3 --musicxml=-"},
             Case{"play source 3 --abc -", "play source 3 --abc=-"},
             Case{"show source 3 --ly -", "show source 3 --ly=-"},
             Case{"show source 3 --svg -", "show source 3 --svg=-"},
             Case{"show source 3 --png -", "show source 3 --png=-"},
             Case{"import tune.abc --from 3 --voice 1 --tune 1 --json",
                  "import tune.abc --from=3 --voice=1 --tune=1 --json"},
             Case{"sweep --order 1,2 --minstat 1..2 --svg s.svg",
                  "sweep --order=1,2 --minstat=1..2 --svg=s.svg"},
             Case{"sweep --append 0", "sweep --append=0"},
             // An empty value is a value, as after a blank.
             Case{"compose --order ''", "compose --order="},
             Case{"import tune.abc --track ''", "import tune.abc --track="},
         }) {
        SCOPED_TRACE(c.joined);
        const VarnelResult apart = RunVarnel(c.apart);
        const VarnelResult joined = RunVarnel(c.joined);
        EXPECT_EQ(joined.exitCode, apart.exitCode) << joined.err;
        EXPECT_TRUE(joined.out == apart.out);
        EXPECT_EQ(joined.err, apart.err);
    }
    // Two forms that fail alike would satisfy the loop, so these joined forms must succeed by
    // themselves; --row has no pair above.
    EXPECT_EQ(RunVarnel("compose --order=2").exitCode, 0);
    EXPECT_EQ(RunVarnel("import tune.abc --row=4").exitCode, 0);
    EXPECT_NE(ReadBytes(InputFileName).find('\n'), std::string::npos);
}

// A flag takes no value, and the value of an option stays a word of its own
// even when it looks like an option.
TEST_F(VarnelConventions, OnlyTheOptionsWithAValueAreSplit) {
    const VarnelResult flag = RunVarnel("compose --append=1");
    EXPECT_EQ(flag.exitCode, 2);
    EXPECT_EQ(flag.err.rfind("неизвестный аргумент «--append=1»; ", 0), 0u) << flag.err;
    // The word is not split at "=", so it does not count as --tempered but as an argument to
    // besm4, which takes none; hence a different message from the one above.
    const VarnelResult tempered = RunVarnel("play besm4 --midi x.mid --tempered=yes");
    EXPECT_EQ(tempered.exitCode, 2);
    EXPECT_EQ(tempered.err.rfind("besm4 не принимает аргументов; ", 0), 0u) << tempered.err;
    // --wav takes the next word whatever it looks like, so the sound goes to a file literally
    // named "--midi=x.mid" and no x.mid appears.
    const VarnelResult value = RunVarnel("play besm4 --wav --midi=x.mid");
    EXPECT_EQ(value.exitCode, 0) << value.err;
    EXPECT_EQ(NotAFileOf(ExportFormat::Wav, ReadBytes("--midi=x.mid")), "");
    EXPECT_NE(::access("x.mid", F_OK), 0);
    // The whole word is taken as the number that read expects, and the conversion error quotes it
    // unsplit.
    const VarnelResult read = RunVarnel("read --order=1");
    EXPECT_EQ(read.exitCode, 2);
    EXPECT_EQ(read.err, "''--order=1'' is not a valid integer value\n");
}

} // namespace
