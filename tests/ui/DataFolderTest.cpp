// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own folder under the user's data directory, which its
// desktop entry starts it in: where it is, what it is given on the first
// start, and that nothing in it is ever replaced.
#include <QString>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>

#include "app/DataFolder.h"
#include "app/ProgramStart.h"
#include "melody_data/MuzTypeUnit.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"
#include "ui/toolkit/MessageBoxes.h"

namespace fs = std::filesystem;

namespace {

TEST(DataFolderTest, IsUnderXdgDataHomeOrTheHomeFolder) {
    struct Case {
        std::map<std::string, std::string> variables;
        const char* expected;
    } const cases[] = {
        {{{"HOME", "/home/anna"}}, "/home/anna/.local/share/varnelkompozitor"},
        {{{"HOME", "/home/anna"}, {"XDG_DATA_HOME", "/data/anna"}}, "/data/anna/varnelkompozitor"},
        // An empty or relative XDG_DATA_HOME is ignored, as the XDG Base Directory rules say.
        {{{"HOME", "/home/anna"}, {"XDG_DATA_HOME", ""}},
         "/home/anna/.local/share/varnelkompozitor"},
        {{{"HOME", "/home/anna"}, {"XDG_DATA_HOME", "data"}},
         "/home/anna/.local/share/varnelkompozitor"},
    };
    for (const Case& c : cases) {
        const fs::path folder = UserDataFolder([&c](const char* name) -> const char* {
            const auto found = c.variables.find(name);
            return found == c.variables.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(folder, c.expected);
    }
    // Without HOME the password database names the home folder.
    const fs::path withoutHome = UserDataFolder([](const char*) -> const char* { return nullptr; });
    EXPECT_TRUE(withoutHome.is_absolute()) << withoutHome;
    EXPECT_EQ(withoutHome.filename(), "varnelkompozitor");
}

class PreparedFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directory(samples);
        WriteBytes((samples / InputFileName).string(), "the sources\r\n");
        WriteBytes((samples / PosledFileName).string(), "the orders\r\n");
    }
    std::string Bytes(const char* name) const { return ReadBytes((folder / name).string()); }
    std::size_t FilesIn(const fs::path& where) const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(where), fs::directory_iterator()));
    }

    TempFolder temp;
    const fs::path samples = temp.Path() / "share";
    const fs::path folder = temp.Path() / "home" / ".local" / "share" / "varnelkompozitor";
};

// The first start makes the folder, parents and all, with the samples and an
// empty list, each an ordinary file of the umask's mode.
TEST_F(PreparedFolder, TheFirstStartMakesTheFolderWithTheSamplesAndAnEmptyList) {
    PrepareDataFolder(folder, samples);
    EXPECT_EQ(Bytes(InputFileName), "the sources\r\n");
    EXPECT_EQ(Bytes(PosledFileName), "the orders\r\n");
    ASSERT_TRUE(fs::exists(folder / OutputFileName));
    EXPECT_EQ(Bytes(OutputFileName), "");
    EXPECT_EQ(FilesIn(folder), 3u) << "no temporary is left";
    const mode_t mask = ::umask(022);
    ::umask(mask);
    for (const char* name : {InputFileName, PosledFileName, OutputFileName}) {
        struct stat info {};
        ASSERT_EQ(::stat((folder / name).c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode)) << name;
        EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << name;
    }
}

// Later starts change nothing that is there, and give back only what is
// missing.
TEST_F(PreparedFolder, NothingThereIsEverReplaced) {
    PrepareDataFolder(folder, samples);
    WriteBytes((folder / InputFileName).string(), "my own sources");
    WriteBytes((folder / OutputFileName).string(), "\r\n  1  2  3");
    fs::remove(folder / PosledFileName);
    WriteBytes((samples / InputFileName).string(), "newer samples");
    PrepareDataFolder(folder, samples);
    EXPECT_EQ(Bytes(InputFileName), "my own sources");
    EXPECT_EQ(Bytes(OutputFileName), "\r\n  1  2  3");
    EXPECT_EQ(Bytes(PosledFileName), "the orders\r\n");
    // A link in a file's place is left as it is, wherever it leads.
    fs::remove(folder / OutputFileName);
    fs::create_symlink("nowhere", folder / OutputFileName);
    PrepareDataFolder(folder, samples);
    EXPECT_TRUE(fs::is_symlink(folder / OutputFileName));
    EXPECT_EQ(FilesIn(folder), 3u);
}

// A missing sample is an error that names it, unless the folder has its file
// already; a folder that cannot be made is an error that names the folder.
TEST_F(PreparedFolder, WhatCannotBeMadeIsAnErrorThatNamesIt) {
    fs::remove(samples / PosledFileName);
    try {
        PrepareDataFolder(folder, samples);
        ADD_FAILURE() << "no error";
    } catch (const DataFolderError& error) {
        EXPECT_EQ(std::string(error.what()),
                  (samples / PosledFileName).string() + ": No such file or directory");
    }
    WriteBytes((folder / PosledFileName).string(), "mine");
    EXPECT_NO_THROW(PrepareDataFolder(folder, samples));
    EXPECT_EQ(Bytes(PosledFileName), "mine");

    WriteBytes((temp.Path() / "file").string(), "");
    const fs::path underAFile = temp.Path() / "file" / "varnelkompozitor";
    try {
        PrepareDataFolder(underAFile, samples);
        ADD_FAILURE() << "no error";
    } catch (const DataFolderError& error) {
        EXPECT_EQ(std::string(error.what()).rfind(underAFile.string() + ": ", 0), 0u)
            << error.what();
    }
}

// Entering the folder makes it the current directory; where it cannot be
// made, the error dialog says why and the program is told to end.
TEST_F(PreparedFolder, EnteringItMakesItTheCurrentDirectoryOrSaysWhyNot) {
    const fs::path before = fs::current_path();
    QString shown;
    MessageBoxHooks hooks;
    hooks.showErrorDialog = [&shown](const QString& text) { shown = text; };
    SetMessageBoxHooksForTests(hooks);
    testing::internal::CaptureStderr();
    ASSERT_TRUE(EnterDataFolder(folder, samples));
    EXPECT_EQ(fs::current_path(), folder);
    EXPECT_EQ(shown, "");

    fs::remove(samples / InputFileName);
    fs::remove(folder / InputFileName);
    EXPECT_FALSE(EnterDataFolder(folder, samples));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string problem = (samples / InputFileName).string() + ": No such file or directory";
    EXPECT_EQ(shown.toStdString(), "Рабочая папка программы не подготовлена: " + problem);
    EXPECT_NE(err.find(": " + problem + "\n"), std::string::npos) << err;
    SetMessageBoxHooksForTests({});
    fs::current_path(before);
}

TEST(DataFolderTest, TheOptionIsLookedForAmongTheArguments) {
    char program[] = "varnelkompozitor";
    char option[] = "--data-folder";
    char other[] = "--other";
    char* none[] = {program, nullptr};
    char* with[] = {program, other, option, nullptr};
    char* without[] = {program, other, nullptr};
    EXPECT_FALSE(AsksForDataFolder(1, none));
    EXPECT_TRUE(AsksForDataFolder(3, with));
    EXPECT_FALSE(AsksForDataFolder(2, without));
}

} // namespace
