// SPDX-License-Identifier: GPL-3.0-or-later
// A melody file that is not a regular file (a FIFO, a socket, a device, a
// directory) is refused at once with an I/O error: opening or reading such a
// thing could block forever or never reach an end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>
#include <tuple>

#include "tests/melody_data/Routines.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempWorkDir.h"

namespace {

enum class Kind { Fifo, FifoWithBothEnds, Socket, LinkToDevZero, LinkToDevNull, Directory };

const char* NameOf(Kind kind) {
    switch (kind) {
    case Kind::Fifo:
        return "fifo";
    case Kind::FifoWithBothEnds:
        return "fifo_held_open";
    case Kind::Socket:
        return "socket";
    case Kind::LinkToDevZero:
        return "link_to_dev_zero";
    case Kind::LinkToDevNull:
        return "link_to_dev_null";
    case Kind::Directory:
        return "directory";
    }
    return "?";
}

void PrintTo(Kind kind, std::ostream* os) {
    *os << NameOf(kind);
}

// Puts a thing of the kind in place of the file; returns "" or what failed.
std::string Make(Kind kind, const char* name) {
    switch (kind) {
    case Kind::Fifo:
        return ::mkfifo(name, 0644) == 0 ? "" : "mkfifo";
    case Kind::FifoWithBothEnds:
        // Another program holds both ends: opens do not block, reads would.
        if (::mkfifo(name, 0644) != 0)
            return "mkfifo";
        return ::open(name, O_RDWR | O_NONBLOCK) >= 0 ? "" : "open both ends";
    case Kind::Socket: {
        int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
        if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            return "bind";
        return "";
    }
    case Kind::LinkToDevZero:
        return ::symlink("/dev/zero", name) == 0 ? "" : "symlink";
    case Kind::LinkToDevNull:
        return ::symlink("/dev/null", name) == 0 ? "" : "symlink";
    case Kind::Directory:
        return ::mkdir(name, 0755) == 0 ? "" : "mkdir";
    }
    return "unknown kind";
}

using NonRegularCase = std::tuple<Kind, Routine>;

class NonRegularFiles : public ::testing::TestWithParam<NonRegularCase> {};

TEST_P(NonRegularFiles, AreRefusedAtOnce) {
    auto [kind, routine] = GetParam();
    TempWorkDir dir;
    // In a child with an alarm: a routine that blocks or spins fails the test.
    std::string outcome = InChildWithin(5, [&]() -> std::string {
        std::string failed = Make(kind, FileOf(routine));
        if (!failed.empty())
            return "setting up: " + failed + ": " + std::strerror(errno);
        return OutcomeOf(routine);
    });
    int code = kind == Kind::Directory ? EISDIR : ENXIO;
    EXPECT_EQ(outcome, ExpectedError(code, FileOf(routine)));
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, NonRegularFiles,
    ::testing::Combine(::testing::Values(Kind::Fifo, Kind::FifoWithBothEnds, Kind::Socket,
                                         Kind::LinkToDevZero, Kind::LinkToDevNull, Kind::Directory),
                       ::testing::Values(Routine::StartUpLoad, Routine::ReadOrders,
                                         Routine::ReadList, Routine::AppendToList)),
    [](const ::testing::TestParamInfo<NonRegularCase>& info) {
        return std::string(NameOf(std::get<0>(info.param))) + "_" + NameOf(std::get<1>(info.param));
    });

} // namespace
