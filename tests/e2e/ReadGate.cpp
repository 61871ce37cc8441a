// SPDX-License-Identifier: GPL-3.0-or-later
// Loaded into the program (LD_PRELOAD) by a run that must see it at work
// in the middle of reading its list: the first read of the list file
// (a file named Muz72Out.TXT) from LIST_GATE_AT bytes on waits until the run
// opens the FIFO LIST_GATE for writing; every other read, and that one then,
// goes on as usual. Without LIST_GATE it changes nothing.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> passed{false};

bool IsTheList(int fd) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char target[4096];
    const ssize_t length = ::readlink(link, target, sizeof target - 1);
    if (length <= 0)
        return false;
    target[length] = '\0';
    const char* name = std::strrchr(target, '/');
    return name != nullptr && std::strcmp(name, "/Muz72Out.TXT") == 0;
}

void WaitAtTheGate(int fd) {
    if (passed.load())
        return;
    const char* gate = std::getenv("LIST_GATE");
    const char* at = std::getenv("LIST_GATE_AT");
    if (gate == nullptr || at == nullptr || !IsTheList(fd))
        return;
    if (::lseek(fd, 0, SEEK_CUR) < std::atoll(at) || passed.exchange(true))
        return;
    const int opened = ::open(gate, O_RDONLY);
    if (opened >= 0)
        ::close(opened);
}

using ReadFn = ssize_t (*)(int, void*, size_t);

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<ReadFn>(::dlsym(RTLD_NEXT, "read"));
    WaitAtTheGate(fd);
    return real(fd, buffer, count);
}
