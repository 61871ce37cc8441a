// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <exception>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "sound/PlaybackStop.h"

// An export that a stop ended before it was complete: its target is as it
// was, and nothing of it is left.
class ExportStopped : public std::exception {
  public:
    const char* what() const noexcept override { return "export stopped"; }
};

// The file an export (WAV, MIDI, SVG, PNG) is written to, and the source
// melodies' file that an import writes (importing/SourceFileWrite.h).
//
// The bytes go to a file in the target's folder that has no name (O_TMPFILE),
// which takes the target's place once it is complete and on the disk: a
// process killed before then, even by SIGKILL, leaves nothing behind. Until
// then, and after any failure (a full disk, a write error, an exception that
// destroys the object), the target is byte for byte as it was, or still
// absent. A symbolic link is followed, as an ordinary open would follow it:
// the file it points to is replaced and the link stays.
//
// Where the file system has no files without a name, the bytes go to a
// named temporary in the target's folder (TemporaryPrefix, six characters,
// TemporarySuffix), renamed over the target. A temporary is locked by the
// process that writes it; one that is not, left by a process that was
// killed, is removed by the next export to that folder. An unnamed file
// that replaces an existing target is given such a name, too, for the moment
// before the rename.
//
// A target that exists and is not a regular file (a device such as
// /dev/null, a pipe) has no content to keep and cannot be replaced: it is
// opened and written in place, and so is a file reached through a link that
// names no path of it (/dev/stdout redirected to a file). A FIFO's open waits
// for its reader as any open does, until a stop.
//
// A target that the user may write in a folder where the user may make no
// file is written in place, as other tools write it, once the export is
// complete (the bytes are gathered in memory until then): that write is not
// atomic, and a failure or a kill in it can leave the target part written.
//
// The target "-" (StandardStream) is standard output, as for other tools:
// the bytes are gathered in memory and written to it once the export is
// complete, so that a failure or a stop before then writes nothing there.
//
// A stop that stop sees (PlaybackStop.h), while the FIFO's open waits or
// before a write, ends the export with ExportStopped. Every error names the
// target as the user gave it.
class ExportFile {
  public:
    static constexpr const char* TemporaryPrefix = ".varnel-export-";
    static constexpr const char* TemporarySuffix = ".part";
    static constexpr const char* StandardStream = "-";

    // Creates the file at once, so that a bad path fails before playing: a
    // missing folder is "Invalid file name - TARGET", a file that cannot be
    // created or written is the error of its errno.
    explicit ExportFile(const std::string& target, PlaybackStop stop = PlaybackStop());
    ~ExportFile(); // discards the file unless Commit succeeded
    ExportFile(const ExportFile&) = delete;
    ExportFile& operator=(const ExportFile&) = delete;

    const std::string& Target() const { return target_; }
    // The descriptor to write to; -1 once committed.
    int Descriptor() const { return fd_; }

    void Write(const void* data, std::size_t size);
    // The write calls made so far, which an export keeps few by writing in
    // large blocks.
    std::size_t WriteCalls() const { return writeCalls_; }
    // Flushes the file to the disk and puts it in the target's place. Any
    // failure discards it and throws.
    void Commit();

    // The error for errno err, naming the target.
    EInOutError ErrorFor(int err) const;

  private:
    friend void CommitTogether(const std::vector<ExportFile*>& files);

    enum class Kind {
        Unnamed,  // O_TMPFILE in the target's folder
        Named,    // a temporary in the target's folder
        InMemory, // gathered in memory, then written over the target in place
        InPlace,  // the target itself, written as it comes
        Standard, // gathered in memory, then written to standard output
    };

    int OpenUnnamed(const std::string& folder, mode_t mode);
    int OpenNamed(const std::string& folder, mode_t mode);
    void OpenInMemory();
    void OpenInPlace(mode_t kind);
    void OpenStandardOutput();
    void SetMode(mode_t mode);

    // Commit in three steps, so that several files change as nearly at once
    // as can be: Finish does what takes time (the disk), Stage what may fail
    // short of changing the target, Publish the change itself.
    void Finish();
    void Stage(bool withOthers);
    void Publish();
    bool PublishesInOneStep() const { return kind_ == Kind::Unnamed || kind_ == Kind::Named; }
    void LinkUnderTemporaryName();
    void WriteOverTarget();
    void CopyGatheredTo(int target);
    [[noreturn]] void DiscardAndThrow(int err);
    void Discard() noexcept;

    std::string target_;
    std::string destination_; // the target with its links followed
    Kind kind_ = Kind::InPlace;
    bool targetExists_ = false;
    std::string temporary_; // the name the file has before it takes the target's
    int fd_ = -1;
    int targetFd_ = -1; // InMemory: the target, opened to be written at the end
    PlaybackStop stop_;
    std::size_t writeCalls_ = 0;
};

// Commits several exports of one command (the null ones left out) so that
// all of them change or none: each is complete and on the disk before any
// target changes, and the targets then change one right after another. A
// process killed in that last moment can still leave some changed; a failure
// there can too, for the file systems where a rename fails at all.
void CommitTogether(const std::vector<ExportFile*>& files);

// The path an export to target writes: target with every symbolic link of its
// last component followed, also one that points to a file not there yet.
std::string ExportDestination(const std::string& target);

// The points where tests step into making an export file. The program never
// sets them.
struct ExportFileSeams {
    // Behave as on a file system without files that have no name.
    bool withoutUnnamedFiles = false;
};
ExportFileSeams& ExportFileTestSeams();
