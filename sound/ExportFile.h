#pragma once

#include <cstddef>
#include <string>

#include "melody_data/EInOutError.h"

// The file an export (WAV, MIDI) is written to.
//
// The bytes go to a temporary file in the target's folder, which takes the
// target's place in one rename once it is complete and closed. Until then,
// and after any failure (a full disk, a write error, an exception that
// destroys the object), the target is byte for byte as it was, or still
// absent, and the temporary is gone. A symbolic link is followed, as an
// ordinary open would follow it: the file it points to is replaced and the
// link stays.
//
// A target that exists and is not a regular file (a device such as
// /dev/null, a pipe) has no content to keep and cannot be replaced: it is
// opened and written in place, and so is a file reached through a link that
// names no path of it (/dev/stdout redirected to a file).
//
// Every error names the target as the user gave it.
class ExportFile {
  public:
    // Creates the temporary at once, so that a bad path fails before playing:
    // a missing folder is "Invalid file name - TARGET", a file that cannot be
    // created or written is the error of its errno.
    explicit ExportFile(const std::string& target);
    ~ExportFile(); // removes the temporary unless Commit succeeded
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const std::string& Target() const { return target_; }
    // The descriptor to write to; -1 once committed.
    int Descriptor() const { return fd_; }

    void Write(const void* data, std::size_t size);
    // The write calls made so far, which an export keeps few by writing in
    // large blocks.
    std::size_t WriteCalls() const { return writeCalls_; }
    // Flushes the temporary to the disk, closes it and renames it over the
    // target. Any failure removes the temporary and throws.
    void Commit();

    // The error for errno err, naming the target.
    EInOutError ErrorFor(int err) const;

  private:
    void OpenInPlace();
    void Discard() noexcept;

    std::string target_;
    std::string destination_; // the target with its links followed
    std::string temporary_;   // empty when the target is written directly
    int fd_ = -1;
    std::size_t writeCalls_ = 0;
};

// The path an export to target writes: target with every symbolic link of its
// last component followed, also one that points to a file not there yet.
std::string ExportDestination(const std::string& target);
