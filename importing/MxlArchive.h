// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <string>

#include <zip.h>

#include "importing/XmlStream.h"

// The compressed MusicXML file (.mxl), a zip archive, read an entry at a
// time as a stream. An entry is bounded twice: by its size once inflated, and
// by how many times its compressed size it inflates to, so that a small
// archive cannot inflate into gigabytes (a score compresses some ten to
// thirty times).
//
// libzip is loaded when an archive is first read, as libxml2 is.

struct Zip {
    decltype(&zip_open) open;
    decltype(&zip_fopen) fopen;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
    decltype(&zip_discard) discard;
    decltype(&zip_stat) stat;
};
// The functions, or null when libzip cannot be loaded (ZipProblem says why).
const Zip* LoadZip();
std::string ZipProblem();

// The container that names the score is a few lines.
inline constexpr std::size_t MaxContainerBytes = std::size_t{1} << 20;
// How many times its compressed size an entry may inflate to, beyond its
// first MiB.
inline constexpr std::size_t MaxInflation = 100;

class MxlArchive {
  public:
    // Throws ImportRefused when path is no zip archive.
    MxlArchive(const Zip& zip, const std::string& path);
    ~MxlArchive();
    MxlArchive(const MxlArchive&) = delete;
    MxlArchive& operator=(const MxlArchive&) = delete;

    // The entry's bytes as they inflate, at most `most` of them and within
    // MaxInflation; past either, or when the entry is damaged, the input
    // stops with the refusal that names it. An entry the archive lacks is
    // refused at once. Valid while the archive is.
    XmlInput Entry(const std::string& name, std::size_t most);

  private:
    const Zip& zip_;
    zip_t* archive_;
};
