// SPDX-License-Identifier: GPL-3.0-or-later
// varnel play shows the time played of the whole on a terminal, and nothing
// elsewhere or when it writes files.
#include <gtest/gtest.h>

#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/PlayedTime.h"
#include "cli/ProgressLine.h"
#include "melody_data/MuzTypeUnit.h"
#include "sound/ToneRecorder.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/FixtureMelodyFiles.h"
#include "tests/support/TempWorkDir.h"
#include "tests/support/TerminalRun.h"

namespace {

TEST(PlayedTime, MinutesAndSeconds) {
    struct Case {
        std::uint64_t ms;
        const char* text;
    };
    for (const Case& c :
         {Case{0, "0:00"}, Case{999, "0:00"}, Case{1000, "0:01"}, Case{59999, "0:59"},
          Case{60000, "1:00"}, Case{98600, "1:38"}, Case{600000, "10:00"}})
        EXPECT_EQ(MinutesAndSeconds(c.ms), c.text) << c.ms;
}

// What the stream of fd holds once its writer is closed.
std::string ReadAll(int fd) {
    std::string seen;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n <= 0)
            return seen; // a closed pipe, or a terminal whose other side is closed
        seen.append(buffer, static_cast<std::size_t>(n));
    }
}

// Plays three requests of 30 s, 40 s and 0.5 s through the progress line on
// the stream of fd; returns the requests the output was given.
std::vector<ToneRecorder::Request> PlayThrough(int fd) {
    std::FILE* stream = ::fdopen(fd, "w");
    EXPECT_NE(stream, nullptr);
    ToneRecorder recorder;
    {
        ProgressLine line(stream);
        PlayedTimeOutput output(recorder, 70500, line);
        output.Tone(440, 30000);
        output.Rest(40000);
        output.Tone(220, 500);
    }
    std::fclose(stream);
    return recorder.requests;
}

const std::vector<ToneRecorder::Request> Played = {
    {440, 30000, false}, {0, 40000, true}, {220, 500, false}};

TEST(PlayedTime, ShowsTheTimePlayedOnATerminalBeforeEachRequest) {
    int terminal = -1;
    int side = -1;
    ASSERT_EQ(::openpty(&terminal, &side, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(PlayThrough(side), Played);
    const std::string seen = ReadAll(terminal);
    ::close(terminal);
    EXPECT_EQ(seen, "\rсыграно 0:00 из 1:10\rсыграно 0:30 из 1:10\rсыграно 1:10 из 1:10"
                    "\r\x1b[K");
}

TEST(PlayedTime, ShowsNothingWhereThereIsNoTerminal) {
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0);
    EXPECT_EQ(PlayThrough(pipe[1]), Played);
    EXPECT_EQ(ReadAll(pipe[0]), "");
    ::close(pipe[0]);
}

class VarnelProgress : public ::testing::Test {
  protected:
    VarnelProgress() {
        WriteMelodyFiles([](int m, int p) { return (m * 7 + p * 5) % 60 + 1; });
    }

    // Runs varnel with the words on a new terminal; until is what, once it
    // has been seen there, SIGINT is sent for (empty: it runs to its end).
    // Returns what the terminal showed and the exit code.
    static std::pair<std::string, int> OnTerminal(std::vector<std::string> words,
                                                  const std::string& until) {
        words.insert(words.begin(), VARNEL_PATH);
        const TerminalResult r = RunOnTerminal(words, {.interruptOnceSeen = until});
        return {r.seen, r.exitCode};
    }

    TempWorkDir dir_;
};

// Stopped as soon as the line is there: the line is taken away as it ends.
TEST_F(VarnelProgress, PlayShowsTheTimePlayedOfTheWholeOnATerminal) {
    const auto [seen, exitCode] = OnTerminal({"play", "source", "1"}, "сыграно 0:00 из 0:25");
    EXPECT_EQ(exitCode, 130) << seen;
    EXPECT_NE(seen.find("\rсыграно 0:00 из 0:25"), std::string::npos) << seen;
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen.substr(seen.size() - 4), "\r\x1b[K") << "the line is taken away";
    const auto [besm4, besm4Exit] = OnTerminal({"play", "besm4"}, " из 1:");
    EXPECT_EQ(besm4Exit, 130);
    EXPECT_NE(besm4.find("\rсыграно 0:00 из 1:"), std::string::npos) << besm4;
}

TEST_F(VarnelProgress, PlayWritingFilesShowsNone) {
    const auto [seen, exitCode] =
        OnTerminal({"play", "besm4", "--wav", "a.wav", "--midi", "a.mid"}, "");
    EXPECT_EQ(exitCode, 0) << seen;
    EXPECT_EQ(seen, "");
    EXPECT_FALSE(ReadBytes("a.wav").empty());
}

} // namespace
