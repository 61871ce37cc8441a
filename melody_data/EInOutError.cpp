#include "EInOutError.h"

#include <cerrno>

EInOutError EInOutError::FromErrno(int err, const std::string& boundName) {
    switch (err) {
    case ENOENT:
        return EInOutError(2, "The specified file was not found");
    case ENOTDIR:
        return EInOutError(3, "Invalid file name - " + boundName);
    case EMFILE:
    case ENFILE:
        return EInOutError(4, "Too many open files");
    case EACCES:
    case EPERM:
    case EROFS:
        return EInOutError(5, "File access denied");
    default:
        return EInOutError(err, "I/O error " + std::to_string(err));
    }
}

EInOutError EInOutError::InvalidNumericInput() {
    return EInOutError(106, "Invalid numeric input");
}
