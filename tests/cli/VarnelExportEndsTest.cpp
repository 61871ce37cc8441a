// SPDX-License-Identifier: GPL-3.0-or-later
// How an export of varnel ends when it does not end as planned: stopped by
// Ctrl+C or SIGTERM while it waits for a FIFO's reader, killed by SIGKILL
// half way, or run by a user who may write the target but not its folder.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/FixtureFiles.h"
#include "tests/support/StartedProgram.h"
#include "tests/support/TempWorkDir.h"

namespace {

const std::string Previous = "the previous export";

// Every file of the folder but the melody files, which nothing here writes,
// and its bytes (a FIFO's as "fifo"); the files of its subfolders under their
// paths.
std::map<std::string, std::string> FolderContent(const std::filesystem::path& folder) {
    std::map<std::string, std::string> content;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = entry.path().lexically_relative(folder).string();
        if (entry.path().extension() == ".TXT")
            continue;
        if (entry.is_fifo())
            content[name] = "fifo";
        else if (entry.is_regular_file())
            content[name] = ReadBytes(entry.path().string());
    }
    return content;
}

class VarnelExportEnds : public ::testing::Test {
  protected:
    VarnelExportEnds() {
        WriteBytes(dir.File("Muz72IN.TXT"), ReadBytes(VARNEL_SOURCE_DIR "/data/Muz72IN.TXT"));
        WriteBytes(dir.File("Posledovatel.TXT"),
                   ReadBytes(VARNEL_SOURCE_DIR "/data/Posledovatel.TXT"));
        WriteBytes(dir.File("Muz72Out.TXT"), "");
        for (const char* fifo : {"fifo.mid", "fifo.svg", "fifo.png"})
            ::mkfifo(dir.File(fifo).c_str(), 0644);
        WriteBytes(dir.File("a.wav"), Previous);
        WriteBytes(dir.File("a.svg"), Previous);
    }

    StartedProgram::How InFolder() const { return {.folder = dir.Path().string(), .before = {}}; }

    TempWorkDir dir;
};

struct StopCase {
    std::string arguments;
    int signal;
    int exitCode;
};

// Nobody opens the FIFO for reading: the export waits for a reader as any
// open does, until the signal; every export is left as it was, and no file
// of the exports is left behind.
TEST_F(VarnelExportEnds, AnExportWaitingForAFifosReaderStopsOnTheSignal) {
    const std::map<std::string, std::string> before = FolderContent(dir.Path());
    std::vector<StopCase> cases;
    for (const char* arguments :
         {"play source 1 --midi fifo.mid", "show source 1 --svg fifo.svg",
          "play besm4 --wav a.wav --midi fifo.mid", "show besm4 --svg a.svg --png fifo.png"})
        for (const auto& [signal, exitCode] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}})
            cases.push_back({arguments, signal, exitCode});
    for (const StopCase& c : cases) {
        SCOPED_TRACE(c.arguments + " stopped by " + strsignal(c.signal));
        StartedProgram varnel(VARNEL_PATH, Words(c.arguments), InFolder());
        ASSERT_TRUE(varnel.WaitFor([&] { return varnel.Catches(c.signal); }))
            << "no handler for the signal";
        varnel.Send(c.signal);
        const VarnelResult r = varnel.Finish();
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(FolderContent(dir.Path()), before);
    }
}

// Killed by SIGKILL, which nothing can handle, while an export's file is
// open and half written (the export after it waits for a FIFO's reader):
// the file had no name yet, and nothing is left of it.
TEST_F(VarnelExportEnds, AKilledExportLeavesNoFileBehind) {
    const std::string folder = std::filesystem::canonical(dir.Path()).string() + "/";
    for (const char* arguments :
         {"play besm4 --wav a.wav --midi fifo.mid", "play besm4 --wav new.wav --midi fifo.mid",
          "show besm4 --svg a.svg --png fifo.png", "show besm4 --svg new.svg --png fifo.png"}) {
        SCOPED_TRACE(arguments);
        const std::map<std::string, std::string> before = FolderContent(dir.Path());
        StartedProgram varnel(VARNEL_PATH, Words(arguments), InFolder());
        // The export's file is open: a file of the folder other than the
        // melody files and the FIFOs.
        const auto exportOpen = [&] {
            for (const StartedProgram::OpenFile& open : varnel.OpenFiles())
                if (const std::string& file = open.path; file.rfind(folder, 0) == 0 &&
                                                         file.find(".TXT") == std::string::npos &&
                                                         file.find("fifo.") == std::string::npos)
                    return true;
            return false;
        };
        ASSERT_TRUE(varnel.WaitFor(exportOpen));
        varnel.Send(SIGKILL);
        EXPECT_EQ(varnel.Finish().exitCode, -1);
        EXPECT_EQ(FolderContent(dir.Path()), before);
    }
}

// Run as another user (nobody, when the tests run as root; otherwise the
// folder is made read-only to its owner), who may write the targets but not
// their folder: an existing target is written in place, as other tools
// write it, with what an export to any other folder writes; one that does
// not exist cannot be made.
TEST_F(VarnelExportEnds, ATargetInAFolderTheUserMayNotWriteIsWrittenInPlace) {
    const bool root = ::geteuid() == 0;
    const std::filesystem::path shared = dir.Path() / "shared";
    std::filesystem::create_directory(shared);
    for (const char* name : {"out.mid", "pic.svg", "kept.mid"})
        WriteBytes((shared / name).string(), Previous);
    for (const char* name : {"out.mid", "pic.svg"})
        ::chmod((shared / name).c_str(), 0666);
    ::chmod((shared / "kept.mid").c_str(), 0444); // not to be written by anyone but root
    ::chmod(dir.Path().c_str(), 0755);
    ::chmod(shared.c_str(), root ? 0755 : 0555);
    StartedProgram::How asAnotherUser = InFolder();
    if (root)
        asAnotherUser.before = [] {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(125);
        };
    const auto run = [&](const std::string& arguments, const StartedProgram::How& how) {
        StartedProgram varnel(VARNEL_PATH, Words(arguments), how);
        return varnel.Finish();
    };

    struct Case {
        std::string arguments;
        std::string target;    // in shared/
        std::string reference; // the same export to the working folder
        int exitCode;
        std::string err;
    };
    const Case cases[] = {
        {"play besm4 --midi shared/out.mid", "out.mid", "play besm4 --midi ref.mid", 0, ""},
        {"show source 1 --svg shared/pic.svg", "pic.svg", "show source 1 --svg ref.svg", 0, ""},
        {"play besm4 --midi shared/new.mid", "new.mid", "", 1,
         "shared/new.mid: File access denied.\n"},
        {"play besm4 --midi shared/kept.mid", "kept.mid", "", 1,
         "shared/kept.mid: File access denied.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        struct stat was {};
        const bool existed = ::stat((shared / c.target).c_str(), &was) == 0;
        const VarnelResult r = run(c.arguments, asAnotherUser);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(shared))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"kept.mid", "out.mid", "pic.svg"}));
        if (!existed)
            continue;
        if (c.reference.empty()) {
            EXPECT_EQ(ReadBytes((shared / c.target).string()), Previous);
            continue;
        }
        ASSERT_EQ(run(c.reference, InFolder()).exitCode, 0);
        const std::string reference = Words(c.reference).back();
        EXPECT_EQ(ReadBytes((shared / c.target).string()), ReadBytes(dir.File(reference)));
        // The same file, written in place: its owner and mode stay.
        struct stat now {};
        ASSERT_EQ(::stat((shared / c.target).c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, was.st_ino);
        EXPECT_EQ(now.st_uid, was.st_uid);
        EXPECT_EQ(now.st_mode, was.st_mode);
    }
    ::chmod(shared.c_str(), 0755);
}

} // namespace
