#include "sound/ExportFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace {

// The most links followed in a row, as the kernel allows.
constexpr int MaxLinkHops = 40;

// The folder part of a path with its slash ("" for a bare name), so that the
// temporary lands in the same folder and the rename cannot cross file systems.
std::string FolderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// The mode an ordinary creating open gives a new file.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A file-size limit must show up as a failed write, which removes the
// temporary, and not end the program half way.
void IgnoreFileSizeSignal() {
    static const bool done = [] {
        std::signal(SIGXFSZ, SIG_IGN);
        return true;
    }();
    (void)done;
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

ExportFile::ExportFile(const std::string& target)
    : target_(target), destination_(ExportDestination(target)) {
    IgnoreFileSizeSignal();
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
            destination.st_dev != info.st_dev || destination.st_ino != info.st_ino) {
            OpenInPlace();
            return;
        }
        // An ordinary open would refuse a file it may not write, and would
        // keep the mode of one it may.
        if (::access(destination_.c_str(), W_OK) != 0)
            throw EInOutError::OpenFailure(errno, target_);
        mode = info.st_mode & 0777;
    } else if (errno != ENOENT) {
        throw EInOutError::OpenFailure(errno, target_);
    }

    std::string pattern = FolderOf(destination_) + ".varnel-export-XXXXXX";
    fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd_ < 0)
        throw EInOutError::OpenFailure(errno, target_);
    temporary_ = pattern;
    // mkstemp makes the file private (0600); the export is an ordinary file.
    if (::fchmod(fd_, mode) != 0) {
        const int err = errno;
        Discard();
        throw ErrorFor(err);
    }
}

void ExportFile::OpenInPlace() {
    fd_ = ::open(target_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd_ < 0)
        throw EInOutError::OpenFailure(errno, target_);
}

ExportFile::~ExportFile() {
    Discard();
}

EInOutError ExportFile::ErrorFor(int err) const {
    return EInOutError::FromErrno(err != 0 ? err : EIO, target_);
}

void ExportFile::Write(const void* data, std::size_t size) {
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

void ExportFile::Commit() {
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    int err = 0;
    // A temporary that is renamed must hold its bytes on the disk first, or a
    // crash right after the rename could leave an empty target.
    if (!temporary_.empty() && ::fsync(fd) != 0)
        err = errno;
    if (::close(fd) != 0 && err == 0)
        err = errno;
    if (err == 0 && !temporary_.empty() && ::rename(temporary_.c_str(), destination_.c_str()) != 0)
        err = errno;
    if (err != 0) {
        Discard();
        throw ErrorFor(err);
    }
    temporary_.clear();
}

void ExportFile::Discard() noexcept {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty())
        ::unlink(temporary_.c_str());
    temporary_.clear();
}
