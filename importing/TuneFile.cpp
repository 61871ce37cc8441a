// SPDX-License-Identifier: GPL-3.0-or-later
#include "importing/TuneFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "importing/SourceLines.h"
#include "melody_data/EInOutError.h"
#include "texts/Language.h"

// Gives a tune file's bytes in order from a path or standard input, with the first 64 read ahead
// in the constructor. Read hands out those kept bytes before it goes back to the descriptor, so a
// pipe, which cannot be rewound, loses nothing to the look at its start. Whole is a loop over Read
// and shares its place, so it returns the entire file only when nothing was read before it.
std::string TooLongRefusal(std::size_t most) {
    return TrFormat("файл длиннее %1 МиБ, больше не читается", {std::to_string(most >> 20)});
}

TuneFile::TuneFile(const std::string& path) : path_(path) {
    const bool standard = path == StandardInput;
    // A duplicate of descriptor 0, so that the destructor's close leaves the process's standard
    // input open.
    fd_ = standard ? ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0)
                   : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        throw standard ? EInOutError::FromErrno(errno, "") : EInOutError::OpenFailure(errno, path);
    start_.resize(StartBytes);
    std::size_t got = 0;
    // A pipe may give fewer bytes than asked for, so reading goes on until the start is full or
    // the file ends.
    while (got < StartBytes) {
        const ssize_t n = ::read(fd_, start_.data() + got, StartBytes - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            // The destructor does not run when a constructor throws, so the descriptor is closed
            // here, and errno is kept first because close may change it.
            const int err = errno;
            ::close(fd_);
            throw EInOutError::FromErrno(err, path);
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    start_.resize(got);
}

TuneFile::~TuneFile() {
    ::close(fd_);
}

std::size_t TuneFile::Read(std::uint8_t* buffer, std::size_t size) {
    if (given_ < start_.size()) {
        const std::size_t n = std::min(size, start_.size() - given_);
        std::memcpy(buffer, start_.data() + given_, n);
        given_ += n;
        return n;
    }
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, size);
        if (n >= 0)
            return static_cast<std::size_t>(n);
        if (errno != EINTR)
            throw EInOutError::FromErrno(errno, path_);
    }
}

std::vector<std::uint8_t> TuneFile::Whole(std::size_t most) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t buffer[1 << 16];
    while (const std::size_t n = Read(buffer, sizeof buffer)) {
        // The room left is compared, so nothing over the bound is ever stored: with 10 bytes of
        // room, 10 pass and 11 are refused.
        if (n > most - std::min(most, bytes.size()))
            throw ImportRefused(TooLongRefusal(most));
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    return bytes;
}
