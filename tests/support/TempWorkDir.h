// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <optional>
#include <string>

// A fresh private folder (mode 0700) under the system's temporary folder,
// removed with everything in it when the object goes.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The full name of a file in the folder.
    std::string File(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// The bytes of the three melody files a working folder starts with; a file
// left out is not made.
struct MelodyFileBytes {
    std::optional<std::string> sources = std::nullopt; // Muz72IN.TXT
    std::optional<std::string> orders = std::nullopt;  // Posledovatel.TXT
    std::optional<std::string> list = std::nullopt;    // Muz72Out.TXT
};

// A fresh folder made the current directory for the test: the program reads
// and writes its files by bare name in the current directory. The previous
// directory is current again, and the folder gone, when the object goes.
class TempWorkDir {
  public:
    TempWorkDir();
    explicit TempWorkDir(const MelodyFileBytes& files);
    ~TempWorkDir();
    TempWorkDir(const TempWorkDir&) = delete;
    TempWorkDir& operator=(const TempWorkDir&) = delete;

    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::string File(const std::string& name) const { return folder_.File(name); }

  private:
    std::filesystem::path previous_;
    TempFolder folder_;
};
