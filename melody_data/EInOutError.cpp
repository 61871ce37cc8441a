// SPDX-License-Identifier: GPL-3.0-or-later
#include "melody_data/EInOutError.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

EInOutError ErrorForErrno(int err, const std::string& boundName) {
    switch (err) {
    case ENOENT:
        return EInOutError(2, "The specified file was not found");
    case ENOTDIR:
        return EInOutError::InvalidFileName(boundName);
    case EMFILE:
    case ENFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return EInOutError(5, "File access denied");
    default:
        // Any other errno becomes the code itself, so it can coincide with one of the codes above.
        return EInOutError(err, "I/O error " + std::to_string(err));
    }
}

} // namespace

EInOutError EInOutError::FromErrno(int err, const std::string& boundName) {
    EInOutError error = ErrorForErrno(err, boundName);
    error.OnFile(boundName);
    return error;
}

EInOutError EInOutError::OpenFailure(int err, const std::string& name) {
    if (err == ENOENT) {
        std::string::size_type slash = name.rfind('/');
        // The slash stays on, so that "/x" gives "/" and not an empty path; a bare name is looked
        // up in the working directory.
        std::string directory = slash == std::string::npos ? "." : name.substr(0, slash + 1);
        struct stat info {};
        const bool missing = ::stat(directory.c_str(), &info) != 0;
        // Kept at once, since building the error below may change errno; it means something only
        // when stat failed.
        const int statError = errno;
        // A removed directory that is still the working directory can be found by stat but has no
        // links left.
        if (missing || info.st_nlink == 0) {
            EInOutError error = EInOutError::InvalidFileName(name).OnFile(name);
            if (missing && statError == ENOENT)
                error.missingFolder_ = directory.substr(0, slash);
            return error;
        }
    }
    return FromErrno(err, name);
}

EInOutError EInOutError::InvalidFileName(const std::string& name) {
    EInOutError error(3, "Invalid file name - " + name);
    // With an empty name the message ends after the dash and names nothing.
    error.messageNamesFile_ = !name.empty();
    return error;
}

EInOutError EInOutError::InvalidNumericInput() {
    return EInOutError(106, "Invalid numeric input");
}
