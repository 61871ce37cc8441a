// SPDX-License-Identifier: GPL-3.0-or-later
// varnel loads the sound libraries, and cairo, only in the commands that need
// them, as the dynamic loader itself reports (LD_DEBUG=files); and a library
// that cannot be loaded when it is needed is reported as the command's own
// failure.
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/FixtureFiles.h"
#include "tests/support/MelodyText.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

const std::set<std::string> SoundLibraries = {"libportaudio.so.2", "libasound.so.2", "libjack.so.0",
                                              "libsndfile.so.1"};
const std::string NoDevice =
    "Не удалось открыть звуковое устройство: ноты отсчитываются по времени, но не звучат.\n";
// A play on the device takes 25.6 s: it is stopped as Ctrl+C would stop it
// (exit 143 for SIGTERM) as soon as varnel catches the signal, which it does
// before it opens the device; the stop ends the play, not the opening. The
// shell that runs varnel becomes varnel, so the stop is sent to the parent
// of the background shell, once that parent is varnel (the low bits of
// SigCgt show it catching SIGTERM). The device's audio back ends keep
// allocations in modules unloaded before a leak check could name them; a
// sanitizer build is not to count those as varnel's.
const std::string StopOnceCaught =
    std::string("sh -c '") +
    R"sh(while kill -0 $PPID && { [ "$(readlink -f /proc/$PPID/exe)" != "$(readlink -f "$0")" ] ||)sh"
    R"sh( [ $(((0x0$(sed -n "s/^SigCgt:.*\(....\)$/\1/p" /proc/$PPID/status) >> 14) & 1)) = 0 ]; };)sh"
    R"sh( do sleep 0.01; done; kill -TERM $PPID)sh" +
    "' '" VARNEL_PATH "' 2>/dev/null & "
    "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\";";

MelodyFileBytes SampleFiles() {
    return {ReadBytes(VARNEL_SOURCE_DIR "/data/Muz72IN.TXT"),
            ReadBytes(VARNEL_SOURCE_DIR "/data/Posledovatel.TXT"),
            ListRecord(MelodyFrom(5)) + ListRecord(MelodyFrom(9))};
}

// The sonames of the libraries the loader opened for a run.
std::set<std::string> LoadedLibraries(const std::string& loaderReport) {
    static const std::regex opened(R"(file=([^ \[]+) \[)");
    std::set<std::string> names;
    for (std::sregex_iterator it(loaderReport.begin(), loaderReport.end(), opened), end; it != end;
         ++it)
        names.insert((*it)[1].str());
    return names;
}

struct LoadCase {
    std::string arguments;
    std::set<std::string> loaded; // of the sound libraries and cairo
    int exitCode;
    bool stopped; // a play on the device, stopped at its start
};

class VarnelLibraries : public ::testing::Test {
  protected:
    TempWorkDir dir{SampleFiles()};
    const std::string folder = dir.Path().string();
};

TEST_F(VarnelLibraries, EachCommandLoadsOnlyTheLibrariesItUses) {
    const LoadCase cases[] = {
        {"read 1", {}, 0, false},
        {"--version", {}, 0, false},
        {"compose --order 2", {}, 0, false},
        {"explain", {}, 0, false},
        {"tones besm4", {}, 0, false},
        {"show list 2 --svg roll.svg", {}, 0, false},
        {"play source 3 --midi out.mid", {}, 0, false},
        {"play besm4 --wav out.wav", {"libsndfile.so.1"}, 0, false},
        {"show source 1 --png roll.png", {"libcairo.so.2"}, 0, false},
        {"play source 1", {"libportaudio.so.2", "libasound.so.2", "libjack.so.0"}, 143, true},
    };
    for (const LoadCase& c : cases) {
        SCOPED_TRACE(c.arguments);
        const VarnelResult r =
            RunVarnel(c.arguments, {.folder = folder,
                                    .setUp = std::string(c.stopped ? StopOnceCaught : "") +
                                             " export LD_DEBUG=files"});
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.substr(0, 2000);
        std::set<std::string> loaded;
        for (const std::string& name : LoadedLibraries(r.err))
            if (SoundLibraries.count(name) != 0 || name == "libcairo.so.2")
                loaded.insert(name);
        if (!c.stopped) {
            EXPECT_EQ(loaded, c.loaded);
            continue;
        }
        // The device's own plugins, which ALSA loads, may bring more.
        for (const std::string& name : c.loaded)
            EXPECT_EQ(loaded.count(name), 1u) << name;
    }
}

// A library in the loader's path ahead of the system's stands in for one that
// is missing (a file that is no library) or that lacks what varnel needs (an
// empty library of that name, STUB_LIBRARY_DIR).
struct MissingCase {
    std::string arguments;
    std::string library; // the soname stood in for
    bool empty;          // an empty library rather than no library at all
    int exitCode;
    std::string err;
    bool stopped;
};

TEST_F(VarnelLibraries, ALibraryThatCannotBeLoadedIsReported) {
    const MissingCase cases[] = {
        {"play besm4 --wav out.wav", "libsndfile.so.1", false, 1,
         "out.wav: Не удаётся загрузить libsndfile.so.1.\n", false},
        {"play besm4 --wav out.wav --midi out.mid", "libsndfile.so.1", true, 1,
         "out.wav: Не удаётся загрузить sf_open_virtual из libsndfile.so.1.\n", false},
        // Without PortAudio no device opens: the play is timed in silence.
        {"play source 1", "libportaudio.so.2", false, 143, NoDevice, true},
        {"play source 1", "libportaudio.so.2", true, 143, NoDevice, true},
        // Without ALSA or JACK PortAudio cannot load either.
        {"play source 1", "libasound.so.2", false, 143, NoDevice, true},
        {"play source 1", "libjack.so.0", true, 143, NoDevice, true},
        // What does not sound or write WAV does not notice.
        {"play besm4 --midi out.mid", "libsndfile.so.1", false, 0, "", false},
        {"read 2", "libportaudio.so.2", false, 0, "", false},
    };
    for (const MissingCase& c : cases) {
        SCOPED_TRACE(c.arguments + " without " + c.library + (c.empty ? " (empty)" : ""));
        const TempFolder libraries;
        if (c.empty)
            std::filesystem::copy_file(STUB_LIBRARY_DIR "/" + c.library, libraries.File(c.library));
        else
            WriteBytes(libraries.File(c.library), "no library\n");
        WriteBytes(dir.File("out.wav"), "the previous export");
        WriteBytes(dir.File("out.mid"), "the previous export");
        const std::set<std::string> before = {"Muz72IN.TXT", "Posledovatel.TXT", "Muz72Out.TXT",
                                              "out.wav", "out.mid"};

        const VarnelResult r = RunVarnel(
            c.arguments, {.folder = folder,
                          .setUp = std::string(c.stopped ? StopOnceCaught : "") +
                                   " export LD_LIBRARY_PATH='" + libraries.Path().string() + "'"});
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err, c.err);
        std::set<std::string> after;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            after.insert(entry.path().filename().string());
        EXPECT_EQ(after, before); // no temporary left behind
        if (c.exitCode != 0) {
            EXPECT_EQ(ReadBytes(dir.File("out.wav")), "the previous export");
            EXPECT_EQ(ReadBytes(dir.File("out.mid")), "the previous export");
        }
    }
}

// A library that is there but cannot be loaded for want of descriptors or
// memory is reported with what was short, not as a missing library nor as an
// error number. The limits are tried from too low for varnel to start at all
// up to enough for the whole export: every run either writes the export or
// fails with the target as it was, and one of them is short just at the
// library.
struct ShortageCase {
    std::string arguments;
    std::string target;
    std::string limit; // the ulimit option, its values tried from..to
    int from, to, step;
    std::string report;
};

TEST_F(VarnelLibraries, ALibraryShortOfDescriptorsOrMemoryIsReportedSo) {
#ifdef VARNEL_SANITIZED
    // The sanitizers' own checks need descriptors (a pipe to probe memory)
    // and far more address space than such limits leave: they would fail
    // themselves, not varnel.
    GTEST_SKIP() << "not under the sanitizers";
#endif
    const ShortageCase cases[] = {
        {"show source 1 --png p.png", "p.png", "-n", 3, 10, 1,
         "p.png: Не удаётся загрузить libcairo.so.2: слишком много открытых файлов.\n"},
        {"play source 1 --wav o.wav", "o.wav", "-n", 3, 10, 1,
         "o.wav: Не удаётся загрузить libsndfile.so.1: слишком много открытых файлов.\n"},
        {"show source 1 --png p.png", "p.png", "-v", 4000, 100000, 1000,
         "p.png: Не удаётся загрузить libcairo.so.2: не хватает памяти.\n"},
    };
    // Short of descriptors or memory, fontconfig (which cairo brings) can
    // take a font folder it could not read for an empty one, and writes that
    // into the first cache folder it may write to: run as root, the system's,
    // and then every program on the machine lacks those fonts (openbox draws
    // its title bars without text, LilyPond its titles without Cyrillic).
    // These runs write into a cache folder of their own, read before the
    // system's.
    const TempFolder fonts;
    WriteBytes(fonts.File("fonts.conf"),
               "<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>/usr/share/fonts</dir>\n"
               "  <cachedir>" +
                   fonts.File("cache") +
                   "</cachedir>\n  <cachedir>/var/cache/fontconfig</cachedir>\n</fontconfig>\n");
    const std::string privateFonts = "export FONTCONFIG_FILE='" + fonts.File("fonts.conf") + "'; ";
    for (const ShortageCase& c : cases) {
        SCOPED_TRACE(c.arguments + " under ulimit " + c.limit);
        int reported = 0;
        bool written = false;
        for (int value = c.from; value <= c.to; value += c.step) {
            SCOPED_TRACE(value);
            WriteBytes(dir.File(c.target), "the previous export");
            const VarnelResult r =
                RunVarnel(c.arguments, {.folder = folder,
                                        .setUp = privateFonts + "ulimit " + c.limit + " " +
                                                 std::to_string(value)});
            EXPECT_EQ(r.err.find("I/O error 79"), std::string::npos) << r.err;
            EXPECT_NE(r.err, "p.png: Не удаётся загрузить libcairo.so.2.\n");
            if (r.err == c.report)
                ++reported;
            if (r.exitCode == 0) {
                written = true;
                EXPECT_NE(ReadBytes(dir.File(c.target)), "the previous export");
            } else {
                EXPECT_EQ(ReadBytes(dir.File(c.target)), "the previous export") << r.err;
            }
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                EXPECT_EQ(entry.path().filename().string().rfind(".varnel-export-", 0),
                          std::string::npos);
        }
        EXPECT_GE(reported, 1);
        EXPECT_TRUE(written);
    }
}

} // namespace
