// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/ExportFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

#include "melody_data/FileSizeLimit.h"

ExportFileSeams& ExportFileTestSeams() {
    static ExportFileSeams seams;
    return seams;
}

namespace {

// The most links followed in a row, as the kernel allows.
constexpr int MaxLinkHops = 40;

// The folder part of a path with its slash ("" for a bare name), so that the
// file lands in the same folder and the rename cannot cross file systems.
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* FolderToOpen(const std::string& folder) {
    return folder.empty() ? "." : folder.c_str();
}

// The mode an ordinary creating open gives a new file.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether fd is the file at path.
bool IsAt(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           SameFile(opened, named);
}

// Takes the lock that tells a temporary in use from one that a killed
// process left: every process that writes a temporary holds it.
bool LockAsInUse(int fd) {
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

bool IsTemporaryName(const char* name) {
    const std::size_t prefix = std::strlen(ExportFile::TemporaryPrefix);
    const std::size_t suffix = std::strlen(ExportFile::TemporarySuffix);
    const std::size_t length = std::strlen(name);
    return length == prefix + 6 + suffix &&
           std::strncmp(name, ExportFile::TemporaryPrefix, prefix) == 0 &&
           std::strcmp(name + length - suffix, ExportFile::TemporarySuffix) == 0;
}

// Removes the temporaries in folder that no process holds: those of exports
// killed before they were complete. One that a process is making is locked
// before it is seen, or found gone and made again (OpenNamed).
void RemoveStaleTemporaries(const std::string& folder) {
    DIR* dir = ::opendir(FolderToOpen(folder));
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!IsTemporaryName(entry->d_name))
            continue;
        const std::string path = folder + entry->d_name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && LockAsInUse(fd) && IsAt(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
    ::closedir(dir);
}

// Six characters for a temporary's name, as mkstemp chooses them.
std::string RandomCharacters() {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[6] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        auto seed = static_cast<unsigned long>(std::time(nullptr)) ^
                    (static_cast<unsigned long>(::getpid()) << 16) ^
                    reinterpret_cast<std::uintptr_t>(&bytes);
        for (unsigned char& byte : bytes) {
            seed = seed * 6364136223846793005UL + 1442695040888963407UL;
            byte = static_cast<unsigned char>(seed >> 33);
        }
    }
    std::string text;
    for (unsigned char byte : bytes)
        text += Letters[byte % (sizeof Letters - 1)];
    return text;
}

// The name under which the kernel links an open file, also one without a
// name of its own. linkat with AT_EMPTY_PATH would need a privilege.
std::string ProcPathOf(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// The errors with which a file system, or a kernel, turns away O_TMPFILE.
bool MeansNoUnnamedFiles(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

bool MeansFolderNotWritable(int err) {
    return err == EACCES || err == EPERM;
}

} // namespace

std::string ExportDestination(const std::string& target) {
    std::string path = target;
    for (int hop = 0; hop < MaxLinkHops; ++hop) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::vector<char> link(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(path.c_str(), link.data(), link.size());
        if (length < 0 || static_cast<std::size_t>(length) >= link.size())
            return path;
        const std::string pointed(link.data(), static_cast<std::size_t>(length));
        path = !pointed.empty() && pointed[0] == '/' ? pointed : FolderOf(path) + pointed;
    }
    return path;
}

ExportFile::ExportFile(const std::string& target, PlaybackStop stop)
    : target_(target), destination_(ExportDestination(target)), stop_(stop) {
    ReportFileSizeLimitAsWriteError();
    if (target_ == StandardStream) {
        OpenStandardOutput();
        return;
    }
    mode_t mode = NewFileMode();
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            throw ErrorFor(EISDIR);
        // A regular file is replaced where its links lead. A link that does
        // not lead to a path of that file, such as /dev/stdout, and anything
        // that is not a regular file is written in place.
        struct stat destination {};
        if (!S_ISREG(info.st_mode) || ::stat(destination_.c_str(), &destination) != 0 ||
            !SameFile(destination, info)) {
            OpenInPlace(info.st_mode & S_IFMT);
            return;
        }
        // An ordinary open would refuse a file it may not write, and would
        // keep the mode of one it may.
        if (::access(destination_.c_str(), W_OK) != 0)
            throw EInOutError::OpenFailure(errno, target_);
        mode = info.st_mode & 0777;
        targetExists_ = true;
    } else if (errno != ENOENT) {
        throw EInOutError::OpenFailure(errno, target_);
    }

    const std::string folder = FolderOf(destination_);
    RemoveStaleTemporaries(folder);
    int err = OpenUnnamed(folder, mode);
    if (MeansNoUnnamedFiles(err))
        err = OpenNamed(folder, mode);
    if (err == 0)
        return;
    if (targetExists_ && MeansFolderNotWritable(err)) {
        OpenInMemory();
        return;
    }
    throw EInOutError::OpenFailure(err, target_);
}

int ExportFile::OpenUnnamed(const std::string& folder, mode_t mode) {
    if (ExportFileTestSeams().withoutUnnamedFiles)
        return EOPNOTSUPP;
    const int fd = ::open(FolderToOpen(folder), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd < 0)
        return errno;
    // Linked in place through /proc at the end; without /proc it could not
    // be, and a named temporary is made instead.
    struct stat info {};
    if (::stat(ProcPathOf(fd).c_str(), &info) != 0) {
        ::close(fd);
        return EOPNOTSUPP;
    }
    fd_ = fd;
    kind_ = Kind::Unnamed;
    // For the moment it has a temporary name before it replaces the target.
    (void)LockAsInUse(fd_);
    SetMode(mode);
    return 0;
}

int ExportFile::OpenNamed(const std::string& folder, mode_t mode) {
    // A temporary is locked as soon as it is made; one that another export
    // took for stale and removed first is made again.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string pattern = folder + TemporaryPrefix + "XXXXXX" + TemporarySuffix;
        const int fd =
            ::mkostemps(pattern.data(), static_cast<int>(std::strlen(TemporarySuffix)), O_CLOEXEC);
        if (fd < 0)
            return errno;
        if (LockAsInUse(fd) && IsAt(fd, pattern)) {
            fd_ = fd;
            kind_ = Kind::Named;
            temporary_ = pattern;
            // mkstemp makes the file private (0600); the export is an ordinary file.
            SetMode(mode);
            return 0;
        }
        ::close(fd);
    }
    return EEXIST;
}

void ExportFile::SetMode(mode_t mode) {
    if (::fchmod(fd_, mode) != 0)
        DiscardAndThrow(errno);
}

void ExportFile::OpenInMemory() {
    targetFd_ = ::open(destination_.c_str(), O_WRONLY | O_CLOEXEC);
    if (targetFd_ < 0)
        throw EInOutError::OpenFailure(errno, target_);
    kind_ = Kind::InMemory;
    fd_ = ::memfd_create("varnel-export", MFD_CLOEXEC);
    if (fd_ < 0)
        DiscardAndThrow(errno);
}

void ExportFile::OpenStandardOutput() {
    kind_ = Kind::Standard;
    fd_ = ::memfd_create("varnel-export", MFD_CLOEXEC);
    if (fd_ < 0)
        throw ErrorFor(errno);
}

void ExportFile::OpenInPlace(mode_t kind) {
    kind_ = Kind::InPlace;
    // A FIFO's open waits for a reader, as long as none comes, unless stopped.
    fd_ = kind == S_IFIFO ? OpenUnlessStopped(target_.c_str(), O_WRONLY | O_CLOEXEC, stop_)
                          : ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ >= 0)
        return;
    if (stop_.Requested())
        throw ExportStopped();
    throw EInOutError::OpenFailure(errno, target_);
}

ExportFile::~ExportFile() {
    Discard();
}

EInOutError ExportFile::ErrorFor(int err) const {
    // Standard output is named by no file, as in the reports of the
    // commands' own output.
    return EInOutError::FromErrno(err != 0 ? err : EIO,
                                  kind_ == Kind::Standard ? std::string() : target_);
}

void ExportFile::Write(const void* data, std::size_t size) {
    if (stop_.Requested())
        throw ExportStopped();
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd_, bytes, size);
        ++writeCalls_;
        if (written < 0) {
            if (errno == EINTR)
                continue;
            throw ErrorFor(errno);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
}

void ExportFile::Finish() {
    // A file that takes the target's place must hold its bytes on the disk
    // first, or a crash right after could leave an empty target.
    if (PublishesInOneStep() && ::fsync(fd_) != 0)
        DiscardAndThrow(errno);
}

void ExportFile::Stage(bool withOthers) {
    // An unnamed file can be linked under the target's name only where
    // there is none yet; it replaces one by a rename from a name of its own.
    // With other files, it takes such a name first in any case: what can
    // fail then fails before any target changes.
    if (kind_ == Kind::Unnamed && (targetExists_ || withOthers))
        LinkUnderTemporaryName();
}

void ExportFile::LinkUnderTemporaryName() {
    const std::string folder = FolderOf(destination_);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = folder + TemporaryPrefix + RandomCharacters() + TemporarySuffix;
        if (::linkat(AT_FDCWD, ProcPathOf(fd_).c_str(), AT_FDCWD, name.c_str(),
                     AT_SYMLINK_FOLLOW) == 0) {
            temporary_ = name;
            return;
        }
        if (errno != EEXIST)
            DiscardAndThrow(errno);
    }
    DiscardAndThrow(EEXIST);
}

void ExportFile::Publish() {
    int err = 0;
    switch (kind_) {
    case Kind::Unnamed:
        if (temporary_.empty()) {
            if (::linkat(AT_FDCWD, ProcPathOf(fd_).c_str(), AT_FDCWD, destination_.c_str(),
                         AT_SYMLINK_FOLLOW) == 0)
                break;
            if (errno != EEXIST)
                DiscardAndThrow(errno);
            // The target was made meanwhile: it is replaced after all.
            LinkUnderTemporaryName();
        }
        [[fallthrough]];
    case Kind::Named:
        if (::rename(temporary_.c_str(), destination_.c_str()) != 0)
            DiscardAndThrow(errno);
        break;
    case Kind::InMemory:
        WriteOverTarget();
        break;
    case Kind::Standard:
        CopyGatheredTo(STDOUT_FILENO);
        break;
    case Kind::InPlace:
        break;
    }
    temporary_.clear();
    const int fd = fd_;
    fd_ = -1;
    // A file in place reports its errors as late as its close; one renamed
    // is on the disk already, and has replaced the target.
    if (::close(fd) != 0 && !PublishesInOneStep())
        err = errno;
    if (err != 0)
        DiscardAndThrow(err);
}

void ExportFile::WriteOverTarget() {
    if (::ftruncate(targetFd_, 0) != 0)
        DiscardAndThrow(errno);
    CopyGatheredTo(targetFd_);
    const int target = targetFd_;
    targetFd_ = -1;
    int err = ::fsync(target) != 0 ? errno : 0;
    if (::close(target) != 0 && err == 0)
        err = errno;
    if (err != 0)
        DiscardAndThrow(err);
}

void ExportFile::CopyGatheredTo(int target) {
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        DiscardAndThrow(errno);
    std::vector<char> block(64 * 1024);
    for (;;) {
        const ssize_t got = ::read(fd_, block.data(), block.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            DiscardAndThrow(errno);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put =
                ::write(target, block.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                DiscardAndThrow(errno);
            done += put;
        }
    }
}

void ExportFile::Commit() {
    CommitTogether({this});
}

void CommitTogether(const std::vector<ExportFile*>& files) {
    std::vector<ExportFile*> open;
    for (ExportFile* file : files)
        if (file != nullptr && file->fd_ >= 0)
            open.push_back(file);
    try {
        for (ExportFile* file : open)
            file->Finish();
        for (ExportFile* file : open)
            file->Stage(open.size() > 1);
        // What is written in place first, since that takes time and may
        // fail half way; then the renames and links, one right after another.
        for (bool inOneStep : {false, true})
            for (ExportFile* file : open)
                if (file->PublishesInOneStep() == inOneStep)
                    file->Publish();
    } catch (...) {
        for (ExportFile* file : open)
            file->Discard();
        throw;
    }
}

void ExportFile::DiscardAndThrow(int err) {
    const EInOutError error = ErrorFor(err);
    Discard();
    throw error;
}

void ExportFile::Discard() noexcept {
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (targetFd_ >= 0)
        ::close(targetFd_);
    targetFd_ = -1;
}
