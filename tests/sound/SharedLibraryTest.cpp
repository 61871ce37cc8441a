// SPDX-License-Identifier: GPL-3.0-or-later
#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "sound/SharedLibrary.h"
#include "tests/support/ChildProcess.h"

namespace {

using Strlen = std::size_t (*)(const char*);

// Each case asks one library for two functions. The problems are in the
// language of the run, Russian under the test environment.
struct LoadCase {
    const char* soname;
    const char* first;
    const char* second;
    std::string problem; // empty: complete
};

TEST(SharedLibraryTest, LoadsWhatIsThereAndNamesTheFirstThingMissing) {
    const LoadCase cases[] = {
        {"libc.so.6", "strlen", "strnlen", ""},
        {"libc.so.6", "varnel_missing_one", "strlen",
         "Не удаётся загрузить varnel_missing_one из libc.so.6"},
        {"libc.so.6", "strlen", "varnel_missing_two",
         "Не удаётся загрузить varnel_missing_two из libc.so.6"},
        {"libc.so.6", "varnel_missing_one", "varnel_missing_two",
         "Не удаётся загрузить varnel_missing_one из libc.so.6"},
        // A library that is not there finds nothing, not even what the
        // program itself has.
        {"libvarnel-missing.so.0", "strlen", "strnlen",
         "Не удаётся загрузить libvarnel-missing.so.0"},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.first + " " + c.second);
        SharedLibrary library(c.soname);
        Strlen first = nullptr;
        Strlen second = nullptr;
        library.Find(first, c.first);
        library.Find(second, c.second);
        EXPECT_EQ(library.Complete(), c.problem.empty());
        EXPECT_EQ(library.Problem(), c.problem);
        const bool there = std::string(c.soname) == "libc.so.6";
        EXPECT_EQ(first != nullptr, there && std::string(c.first) == "strlen");
        if (first != nullptr) {
            EXPECT_EQ(first("four"), 4u);
        }
    }
}

struct Strings {
    Strlen length;
};

TEST(SharedLibraryTest, AFunctionTableIsThereOnlyWhenComplete) {
    const LibraryFunctions<Strings> complete(
        "libc.so.6", [](SharedLibrary& library, Strings& f) { library.Find(f.length, "strlen"); });
    ASSERT_NE(complete.Get(), nullptr);
    EXPECT_EQ(complete.Get()->length("seven"), 5u);
    EXPECT_EQ(complete.Problem(), "");

    const LibraryFunctions<Strings> incomplete("libc.so.6", [](SharedLibrary& library, Strings& f) {
        library.Find(f.length, "varnel_strlen");
    });
    EXPECT_EQ(incomplete.Get(), nullptr);
    EXPECT_EQ(incomplete.Problem(), "Не удаётся загрузить varnel_strlen из libc.so.6");
}

// With every descriptor the process may have in use, no library can be
// opened: the problem says why, and is told apart from a missing library.
// In a child of its own, so that the limit stays there.
TEST(SharedLibraryTest, ALibraryThatCannotBeOpenedForWantOfDescriptorsSaysSo) {
    const std::string outcome = InChildWithin(20, [] {
        // The lowest free descriptor is the first one the limit keeps out.
        const int lowest = ::dup(0);
        ::close(lowest);
        const rlimit tight{static_cast<rlim_t>(lowest), static_cast<rlim_t>(lowest)};
        if (::setrlimit(RLIMIT_NOFILE, &tight) != 0)
            return std::string("no limit");
        SharedLibrary library("libanl.so.1"); // glibc's, which nothing here has loaded
        return library.Problem() + (library.ShortOfResources() ? " (short)" : "");
    });
    // In the programs' own language, as the suite runs them.
    EXPECT_EQ(outcome, "Не удаётся загрузить libanl.so.1: слишком много открытых файлов (short)");
    SharedLibrary missing("libvarnel-missing.so.0");
    EXPECT_FALSE(missing.ShortOfResources());
}

} // namespace
