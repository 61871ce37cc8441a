// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "list_scan/PlainGroupScan.h"
#include "list_scan/ReadBuffer.h"
#include "list_scan/StretchParse.h"

// A text-file handle with the operations the melody files need: bind a name,
// open for reading, open an existing file for appending, read an integer, test
// for the end, skip a line, write integers and line breaks, close. Every
// operation is checked at once and throws EInOutError on failure.
//
// Reading follows fixed token rules: bytes 0..32 other than 26 separate
// integers, byte 26 ends the file, a token is at most 32 bytes, and a read at
// the end of the file gives 0.
//
// Only a regular file is opened: a directory is refused with EISDIR, any
// other kind of file (a FIFO, a socket, a device) with ENXIO.
//
// While a handle is open, other instances of the program may read the file but
// not write it: reading takes a shared advisory lock, appending an exclusive
// one. An open waits up to two seconds for a lock held by another instance
// (HeldFileWait.h), then fails with an error marked as held by another
// instance; reads that come while an append waits wait behind it. The lock is
// always the lock of the file at the name: one that was replaced under that
// name while the open waited is let go, and the new one opened and locked.
// Every error names the file it happened on.
class TextFile {
  public:
    // How many bytes a read takes from the file at a time.
    static constexpr std::size_t ReadBufferSize = std::size_t{1} << 18;

    TextFile() = default;
    ~TextFile();
    TextFile(const TextFile&) = delete;
    TextFile& operator=(const TextFile&) = delete;

    void Assign(std::string name);
    const std::string& Name() const { return name_; }
    bool IsOpen() const { return fd_ >= 0; }

    void Reset();  // open for reading; an open handle is closed first
    void Append(); // open an existing file for appending; never creates one

    std::int32_t ReadInteger();
    // count reads of one integer each into first[0..count-1]; a failure leaves
    // the elements before the failing one stored.
    void ReadIntegers(std::int32_t* first, int count);
    // True when nothing is left to read, a byte 26 counting as the end;
    // separators left before the end make it false.
    bool Eof() {
        if (pos_ == end_ && !Fill())
            return true;
        return buffer_[pos_] == EndOfFileByte && StopAtEndOfFileByte();
    }

    // Passes over up to maxGroups whole groups of groupSize integers without
    // storing them, where that is sure to give what reading them would:
    // only plain unsigned decimal tokens of at most 9 digits, and only groups
    // followed by the first integer of another group already in the buffer.
    // Stops early at anything else; returns the number of groups passed.
    std::int64_t SkipPlainGroups(std::int64_t maxGroups, int groupSize);
    // The scanner SkipPlainGroups passes groups with: the fastest this
    // processor runs unless a test chooses another to check it.
    void UseGroupScanner(GroupScanner scanner) { groupScanner_ = scanner; }
    void Readln();

    // How a long file is passed over at its start (FastForwardGroups):
    // files shorter than fromBytes are read from their start; threads count
    // the stretches, 0 meaning as many as the processor runs at once, at
    // most MaxFastForwardThreads; reading takes up again within the last
    // lastStretch bytes at the latest.
    struct FastForwardSettings {
        std::int64_t fromBytes = std::int64_t{4} << 20;
        int threads = 0;
        std::int64_t lastStretch = std::int64_t{1} << 16;
    };
    static constexpr int MaxFastForwardThreads = 4;
    void UseFastForward(const FastForwardSettings& settings) { fastForward_ = settings; }

    // Right after Reset, before anything is read: passes over fewer than
    // maxGroups whole groups of groupSize integers at the start of a long
    // file, by counting its stretches on several threads at once
    // (ListStretches.h), where that is sure to give what reading them would,
    // and leaves the file at the start of the group after them. Returns the
    // number of groups passed: 0 for a file shorter than
    // FastForwardSettings::fromBytes, one whose start is not plain, or while
    // a test stands in for the reads.
    std::int64_t FastForwardGroups(std::int64_t maxGroups, int groupSize);

    // Reading a list on from where an earlier open left it (ListFollower.h).
    // The place in the file of the next byte to read.
    std::int64_t ReadOffset() const { return bufferAt_ + static_cast<std::int64_t>(pos_); }
    // Right after Reset: reading goes on at offset.
    void ReadFrom(std::int64_t offset);
    // Reads up to maxGroups whole groups of groupSize integers into out where
    // reading them one integer at a time could neither fail nor give another
    // result (ParsePlainGroups); lastGroupAt is left at the place the last
    // of them began. Returns the number of groups read: 0 at anything else,
    // which ReadIntegers then reads.
    std::int64_t ReadPlainGroups(std::int32_t* out, std::int64_t maxGroups, int groupSize,
                                 std::int64_t& lastGroupAt);
    // What the file opened is, as it was when it was opened.
    struct Stamp {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t length = 0;
        std::int64_t modifiedNs = 0;
    };
    const Stamp& OpenedStamp() const { return stamp_; }
    // The parts [bounds[i], bounds[i + 1]) of the open file parsed on up to
    // `threads` threads (StretchParse.h), without moving reading on; none
    // while a test stands in for the reads.
    std::vector<ParsedPart> ParseParts(const std::vector<std::int64_t>& bounds, int threads);
    // Up to size bytes of the open file from offset, without moving reading
    // on; fewer where the file ends before.
    std::string BytesAt(std::int64_t offset, std::size_t size);

    // Writing collects the bytes; Close writes them with one call, so a record
    // either reaches the file whole or not at all.
    void WriteInteger(std::int32_t value, int width);
    void Writeln();

    void Close();

    // Closes without reporting anything: used when a routine has already failed.
    void Abandon() noexcept;

  private:
    static constexpr unsigned char EndOfFileByte = 26;

    bool Fill(); // false at the end of the file
    // Reading has reached a byte 26: nothing from it on is ever read.
    bool StopAtEndOfFileByte();
    void Flush();
    void OpenDescriptor(int flags);
    [[noreturn]] void Fail(int err, bool heldByAnotherInstance = false);

    std::string name_;
    int fd_ = -1;
    bool writing_ = false;

    // Read side: buffer_[pos_, end_) holds bytes not yet read. A byte 26 in
    // it is found where reading reaches it, not when the buffer is filled:
    // every way of reading looks at each byte it passes (the scanner of
    // plain groups stops before one), so the bytes are not searched twice.
    PageAlignedBuffer buffer_;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    std::int64_t bufferAt_ = 0; // the place in the file of buffer_[0]
    bool sawEnd_ = false;       // reading has reached the end of the file or a byte 26
    GroupScanner groupScanner_ = FastestGroupScanner();
    FastForwardSettings fastForward_;

    // Write side.
    std::string pending_;
    long long lengthAtOpen_ = 0;
    Stamp stamp_;
};

// Runs body on a file that has just been opened and closes it afterwards. A
// failure closes the file at once, so no handle is left open, and is passed on.
template <class Body> void UseOpenFile(TextFile& file, Body&& body) {
    try {
        body();
        file.Close();
    } catch (...) {
        file.Abandon();
        throw;
    }
}
