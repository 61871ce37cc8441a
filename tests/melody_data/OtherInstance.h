// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

// Another instance's open file: a separate open file description, so that its
// lock conflicts with ours although it lives in this process. It takes only
// the file's own lock, as an instance of an earlier version of the program
// (or the flock tool) does.
class OtherInstance {
  public:
    explicit OtherInstance(const char* name) : fd_(::open(name, O_RDWR | O_APPEND)) {}
    ~OtherInstance() { LetGo(); }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    bool Lock(int kind) { return fd_ >= 0 && ::flock(fd_, kind | LOCK_NB) == 0; }
    bool Write(const std::string& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void LetGo() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

  private:
    int fd_;
};
