// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

// The fuzzers feed the readers through a real file, as the program does.
// It lives in a private directory that the fuzzer works in.
inline const std::string& FuzzDirectory() {
    static const std::string dir = [] {
        char pattern[] = "/tmp/varnel-fuzz-XXXXXX";
        if (::mkdtemp(pattern) == nullptr || ::chdir(pattern) != 0)
            std::abort();
        return std::string(pattern);
    }();
    return dir;
}

inline void WriteFuzzFile(const char* name, const std::uint8_t* data, std::size_t size) {
    FuzzDirectory();
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        std::abort();
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}
