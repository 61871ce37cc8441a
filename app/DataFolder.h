// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

// The program's own working folder under the user's data directory, where it
// works when the desktop entry starts it (the option DataFolderOption): a
// menu has no working folder to offer, and the program finds its melody files
// in the current directory. Started without the option, the program works in
// the current directory as always.

inline constexpr const char* DataFolderOption = "--data-folder";

// getenv's shape, so that the folder can be found for any environment.
using EnvironmentVariable = std::function<const char*(const char* name)>;

// $XDG_DATA_HOME/varnelkompozitor, or $HOME/.local/share/varnelkompozitor
// where XDG_DATA_HOME is unset, empty or not an absolute path, as the XDG
// Base Directory rules say; the home folder is the user's entry in
// the password database where HOME is unset or empty.
std::filesystem::path UserDataFolder(const EnvironmentVariable& variable);

// What could not be made, and why; the text names the file or folder.
class DataFolderError : public std::runtime_error {
  public:
    explicit DataFolderError(const std::string& text) : std::runtime_error(text) {}
};

// Makes the folder where it is missing, parents and all, and gives it what
// it lacks of the three melody files: the sample source melodies and orders
// copied from `samples`, and an empty list. A file that is there is never
// touched, so the user's melodies and list stay as they are; each copy is
// complete or absent, never cut short. Throws DataFolderError.
void PrepareDataFolder(const std::filesystem::path& folder, const std::filesystem::path& samples);

// The sample files' folder: share/varnelkompozitor beside the folder of the
// program file (so /usr/share/varnelkompozitor for /usr/bin, and build/share
// for the build tree), else where the build installs them.
std::filesystem::path SampleFolder();
