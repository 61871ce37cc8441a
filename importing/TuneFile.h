// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A tune file as the importers read it: its first bytes, to tell its format
// by, then the rest, either whole (bounded) or as a stream. A device or a
// FIFO that gives bytes without end (/dev/zero) is read only up to the bound,
// then refused, naming it.

// What is read whole (MIDI, ABC): a tune of a few thousand notes takes some
// kilobytes, so this is far beyond any tune, and still small in memory.
inline constexpr std::size_t MaxTuneFileBytes = std::size_t{64} << 20;
// What is read as a stream (MusicXML, the score of an .mxl), whose memory
// does not grow with its size: a score of 2,000 voices can take hundreds of
// megabytes.
inline constexpr std::size_t MaxStreamedTuneBytes = std::size_t{1} << 30;

// The refusal of a file or an entry of more than `most` bytes.
std::string TooLongRefusal(std::size_t most);

class TuneFile {
  public:
    static constexpr std::size_t StartBytes = 64;
    // The path that is standard input, as for other tools.
    static constexpr const char* StandardInput = "-";

    // Opens path as any program opens a file (a FIFO's open waits for its
    // writer), or takes standard input for StandardInput, and reads its
    // first bytes; failures throw EInOutError, naming no file for standard
    // input.
    explicit TuneFile(const std::string& path);
    ~TuneFile();
    TuneFile(const TuneFile&) = delete;
    TuneFile& operator=(const TuneFile&) = delete;

    const std::string& Path() const { return path_; }
    // Up to StartBytes bytes, fewer only when the file is shorter.
    const std::vector<std::uint8_t>& Start() const { return start_; }
    // Every byte, from the first; a file of more than `most` throws
    // ImportRefused (TooLongRefusal).
    std::vector<std::uint8_t> Whole(std::size_t most);
    // The bytes from the first on, as a stream: up to size of them, 0 at the
    // end. A failed read throws EInOutError.
    std::size_t Read(std::uint8_t* buffer, std::size_t size);

  private:
    std::string path_;
    int fd_ = -1;
    std::vector<std::uint8_t> start_;
    std::size_t given_ = 0; // of start_, by Read
};
