// SPDX-License-Identifier: GPL-3.0-or-later
// Every file option of play and show writes a file of its own format: each
// command is run in this process, through the table of commands, and each
// file is checked for what its format begins with and holds, without any
// program that reads the format.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "tests/support/ExportContent.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/TempWorkDir.h"
#include "workbench/ExportFormats.h"

namespace {

int RunCommand(const std::string& command, const Args& args) {
    const Command* found = FindCommand(command);
    if (found == nullptr || found->run == nullptr)
        return -1;
    return found->run(args);
}

class VarnelExportFormats : public ::testing::Test {
  protected:
    VarnelExportFormats() {
        WriteMelodyFiles([](int m, int p) { return (m * 7 + p * 5) % 60 + 1; });
    }
    TempWorkDir dir_;
};

struct Case {
    const char* command;
    const char* option;
    ExportFormat format;
};

// Written out here, not taken from the table, so that a row whose option
// names another format's writer fails.
const Case Cases[] = {
    {"play", "--wav", ExportFormat::Wav},           {"play", "--midi", ExportFormat::Midi},
    {"play", "--musicxml", ExportFormat::MusicXml}, {"play", "--abc", ExportFormat::Abc},
    {"play", "--ly", ExportFormat::LilyPond},       {"show", "--svg", ExportFormat::Svg},
    {"show", "--png", ExportFormat::Png},           {"show", "--musicxml", ExportFormat::MusicXml},
    {"show", "--abc", ExportFormat::Abc},           {"show", "--ly", ExportFormat::LilyPond},
};

TEST_F(VarnelExportFormats, EveryFileOptionWritesAFileOfItsFormat) {
    for (const Case& c : Cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.option);
        for (const char* target : {"source", "besm4"}) {
            const std::string path = std::string(c.command) + c.option + "-" + target;
            const Args args = target == std::string("source") ? Args{"source", "3", c.option, path}
                                                              : Args{"besm4", c.option, path};
            ASSERT_EQ(RunCommand(c.command, args), 0) << target;
            EXPECT_EQ(NotAFileOf(c.format, ReadBytes(path)), "") << target;
        }
    }
}

// The check of each format refuses the files of every other, so that the
// test above tells a writer swapped for another.
TEST_F(VarnelExportFormats, EachFormatsCheckRefusesTheOthers) {
    for (const Case& written : Cases) {
        if (written.command != std::string("show") && written.format != ExportFormat::Wav &&
            written.format != ExportFormat::Midi)
            continue;
        const std::string path = std::string("check") + written.option;
        ASSERT_EQ(RunCommand(written.command, {"besm4", written.option, path}), 0);
        const std::string bytes = ReadBytes(path);
        for (const ExportFormatRow& row : ExportFormats())
            EXPECT_EQ(NotAFileOf(row.format, bytes).empty(), row.format == written.format)
                << written.option << " checked as " << row.option;
    }
}

// Every format that play and show offer has its case above, so that a format
// added to the table is checked too.
TEST_F(VarnelExportFormats, TheCasesCoverEveryOptionOfTheCommands) {
    std::set<std::pair<std::string, std::string>> offered;
    for (const ExportFormatRow& row : ExportFormats()) {
        if (row.kind != ExportKind::Picture)
            offered.insert({"play", row.option});
        if (row.kind != ExportKind::Sound)
            offered.insert({"show", row.option});
    }
    std::set<std::pair<std::string, std::string>> cased;
    for (const Case& c : Cases)
        cased.insert({c.command, c.option});
    EXPECT_EQ(cased, offered);
}

// --tempered writes plain keys: the MIDI file bends no note, where the tuned
// one bends them to the program's pitches.
TEST_F(VarnelExportFormats, TemperedMidiBendsNoNote) {
    ASSERT_EQ(RunCommand("play", {"besm4", "--midi", "tuned.mid"}), 0);
    ASSERT_EQ(RunCommand("play", {"besm4", "--tempered", "--midi", "tempered.mid"}), 0);
    EXPECT_EQ(NotAFileOf(ExportFormat::Midi, ReadBytes("tempered.mid")), "");
    EXPECT_GT(PitchBendsOf(ReadBytes("tuned.mid")), 0);
    EXPECT_EQ(PitchBendsOf(ReadBytes("tempered.mid")), 0);
}

} // namespace
