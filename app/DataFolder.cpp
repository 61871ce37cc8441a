// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DataFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "melody_data/MuzTypeUnit.h"

namespace fs = std::filesystem;

namespace {

// Settles where the user's melody files live and fills that folder. UserDataFolder derives the
// path from the environment, SampleFolder finds the installed samples, and PrepareDataFolder takes
// both paths, creates the folder and adds whichever files it lacks. A name already taken is left
// alone, so a second run over a complete folder changes nothing. Failures to prepare it leave as
// DataFolderError.
std::string Reason(int err) {
    return std::system_category().message(err);
}

// The error number comes in by value, so building the text here cannot overwrite the errno that
// the caller saw.
[[noreturn]] void Fail(const fs::path& what, int err) {
    throw DataFolderError(what.string() + ": " + Reason(err));
}

std::string HomeFolder(const EnvironmentVariable& variable) {
    const char* home = variable("HOME");
    if (home != nullptr && *home != '\0')
        return home;
    const passwd* entry = ::getpwuid(::getuid());
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

void WriteAll(int fd, const std::string& bytes, const fs::path& name) {
    std::size_t done = 0;
    // One write may take fewer bytes than asked: if 60 of 100 are accepted, the next call starts
    // at offset 60 with 40 left. A call interrupted by a signal before writing is repeated.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            Fail(name, errno);
        done += static_cast<std::size_t>(n);
    }
}

// Copies the sample to target unless target is there: written in full to a
// temporary of the folder first and then linked to its name, which fails
// rather than replaces a file made meanwhile.
void CopyWhereMissing(const fs::path& sample, const fs::path& target) {
    std::error_code error;
    // The link itself is examined, not what it points to, so even a dangling symbolic link counts
    // as present and stays.
    if (fs::symlink_status(target, error).type() != fs::file_type::not_found)
        return;
    std::ifstream in(sample, std::ios::binary);
    if (!in)
        Fail(sample, errno != 0 ? errno : ENOENT);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Fail(sample, EIO);

    // A name of this process's own, made with the mode an ordinary new file
    // gets (0666 less the umask).
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        // The temporary sits in the target's own folder because a hard link cannot cross file
        // systems. If process 4711 finds its name ending in 4711-0 taken, it tries 4711-1 next.
        temporary = (target.parent_path() / (".varnel-sample-" + std::to_string(::getpid()) + "-" +
                                             std::to_string(attempt)))
                        .string();
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt > 100))
            Fail(target.parent_path(), errno);
    }
    try {
        WriteAll(fd, bytes, target);
        if (::close(fd) != 0)
            Fail(target, errno);
    } catch (...) {
        ::close(fd);
        ::unlink(temporary.c_str());
        throw;
    }
    // The error of link is saved before unlink runs, as that call may change errno.
    const int linked = ::link(temporary.c_str(), target.c_str()) == 0 ? 0 : errno;
    ::unlink(temporary.c_str());
    // EEXIST means that another file took the name meanwhile; that file stays and the copy counts
    // as done.
    if (linked != 0 && linked != EEXIST)
        Fail(target, linked);
}

void CreateWhereMissing(const fs::path& target) {
    // O_EXCL makes the test and the creation one step, so an existing list is neither opened nor
    // truncated.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST)
        Fail(target, errno);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

fs::path UserDataFolder(const EnvironmentVariable& variable) {
    const char* dataHome = variable("XDG_DATA_HOME");
    fs::path base;
    if (dataHome != nullptr && *dataHome == '/')
        base = dataHome;
    else
        base = fs::path(HomeFolder(variable)) / ".local" / "share";
    return base / "varnelkompozitor";
}

void PrepareDataFolder(const fs::path& folder, const fs::path& samples) {
    std::error_code error;
    fs::create_directories(folder, error);
    if (error)
        throw DataFolderError(folder.string() + ": " + error.message());
    for (const char* name : {InputFileName, PosledFileName})
        CopyWhereMissing(samples / name, folder / name);
    CreateWhereMissing(folder / OutputFileName);
}

fs::path SampleFolder() {
    std::error_code error;
    // This link names the running binary, whatever the current directory or argv[0].
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (!error) {
        const fs::path beside =
            (program.parent_path() / VARNEL_DATA_DIR_FROM_BIN).lexically_normal();
        // The input file decides: a folder without it is passed over for the built-in path.
        if (fs::exists(beside / InputFileName, error))
            return beside;
    }
    return VARNEL_DATA_DIR;
}
