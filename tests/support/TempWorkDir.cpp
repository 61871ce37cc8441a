// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/TempWorkDir.h"

#include <stdlib.h>

#include <cerrno>
#include <system_error>

#include "melody_data/MuzTypeUnit.h"
#include "tests/support/FixtureFiles.h"

// Gives a test a folder of its own and, for TempWorkDir, makes it the current directory. mkdtemp
// fills in the X's of the pattern in place, so the pattern then holds the real path. TempWorkDir
// notes the previous directory before it moves, and its destructor moves back before the member
// folder_ is destroyed and removed.
TempFolder::TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

TempWorkDir::TempWorkDir() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder_.Path());
}

// Delegating first makes the new folder current, so the bare file names land in it.
TempWorkDir::TempWorkDir(const MelodyFileBytes& files) : TempWorkDir() {
    if (files.sources)
        WriteBytes(InputFileName, *files.sources);
    if (files.orders)
        WriteBytes(PosledFileName, *files.orders);
    if (files.list)
        WriteBytes(OutputFileName, *files.list);
}

TempWorkDir::~TempWorkDir() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}
