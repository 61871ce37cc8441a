// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "melody_data/EInOutError.h"
#include "melody_data/PackedMelodies.h"
#include "melody_data/TextFile.h"

// Follows the list of composed melodies as it is read and as it grows,
// giving what ReadAllOutputMelodies gives, a piece at a time: each piece is
// read in an open of its own under the lock and token rules of reading, so
// that an append waits for one piece at most, and a long list shows its
// first melodies at once. Once the list has been read to its end, a list
// that only grew is read on from its last melody (which the bytes after it
// may have made another); a list replaced, shortened or changed in place is
// read again from its start. A change in place is seen by the file's time
// of change when its length stays, and by its first and last bytes read
// when it grew. The list is never written.
class ListFollower {
  public:
    explicit ListFollower(std::string name);

    struct Piece {
        // The melodies from `from` on: these replace what was read from
        // there before.
        std::int64_t from = 0;
        PackedMelodies melodies;
        // Reading reached the end of the list or stopped at an error: no
        // melody follows the piece's last one.
        bool whole = false;
        // Why reading stopped before the end; nothing is read after it.
        std::optional<EInOutError> error;
        // The file is as it was when it was read whole: nothing to show.
        bool unchanged = false;
        // The list is read from its start again.
        bool fromStart = false;
        // The list's length in bytes as the piece was read.
        std::int64_t listLength = 0;
    };

    // Reads the next piece of about maxBytes of the list at most (always at
    // least one melody where there is one): from where the last piece ended,
    // or, after one that was whole, whatever has changed since.
    Piece Next(std::size_t maxBytes);

    // Whether the last piece was whole: the list is read to its end.
    bool Whole() const { return whole_; }
    // The melodies the list held where the last piece ended.
    std::int64_t Melodies() const { return melodies_; }

    // How a piece of a long list is read on several threads at once: a
    // piece of fromBytes or more that ends keptToTheEnd bytes or more before
    // the end of the list, in parts of partBytes, on `threads` threads (0:
    // as many as the program may run on).
    struct Settings {
        std::size_t fromBytes = std::size_t{4} << 20;
        std::int64_t keptToTheEnd = std::int64_t{1} << 16;
        std::int64_t partBytes = std::int64_t{1} << 20;
        int threads = 0;
    };
    void Use(const Settings& settings) { settings_ = settings; }

    // How many bytes at the list's start and before the end read are kept
    // to tell a grown list from one changed in place.
    static constexpr std::size_t CheckedBytes = 4096;

  private:
    bool CanGoOn(const TextFile::Stamp& stamp);
    void Forget();
    // Reads the piece from resumeAt_ in parts on several threads where
    // that gives what reading it from there would; returns the place the
    // piece ends at, or -1 where it is read as usual.
    std::int64_t ReadInParts(Piece& piece, const TextFile::Stamp& stamp, std::size_t maxBytes);

    TextFile file_;
    Settings settings_;
    bool known_ = false;            // what follows describes the file read last
    TextFile::Stamp stamp_;         // that file when its last piece was read
    bool whole_ = false;            // the last piece ended at the end of the list
    std::int64_t readTo_ = 0;       // the place the last piece ended at
    std::int64_t resumeAt_ = 0;     // where reading goes on
    std::int64_t groupsBefore_ = 0; // the melodies before resumeAt_
    std::int64_t melodies_ = 0;
    std::string head_;      // the list's first bytes
    std::string beforeEnd_; // the bytes before readTo_
};
