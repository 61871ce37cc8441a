#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "MelodyFiles.h"
#include "Messages.h"
#include "MuzTypeUnit.h"
#include "UserMessages.h"

// Exit codes of varnel.
constexpr int ExitOk = 0;
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitStartUpFailed = 217;

// Bad usage: the text is a one-line hint; main prints it and exits with 2.
class UsageError : public std::runtime_error {
  public:
    explicit UsageError(const std::string& hint) : std::runtime_error(hint) {}
};

// Start-up failed; the report has already been printed.
class StartUpFailed : public std::exception {};

using Args = std::vector<std::string>;

// Runs the start-up on the files of the current directory. On failure prints
// "Runtime error 217 at XXXXXXXX" and the cause on stderr, then throws
// StartUpFailed.
void StartUpOrReport(MelodyState& state);

// The melody layer's messages for the user, each a line on stderr (UTF-8);
// they return at once.
ShowMessageFn StderrMessages();

// The strict conversion of a number given on the command line. A conversion
// error propagates as EConvertError (exit 2).
std::int32_t ParseNumberArgument(const std::string& text);

// The 64 notes separated by single blanks, no line break.
std::string JoinNotes(const TMelod& melody);

// Options shared by "compose", "tones new" and "play new": --order N,
// --minstat N, --ranks R2,...,R8, --append. Parsing starts at args[first] and
// checks only the shape (unknown words, missing values, seven ranks): the
// numbers are converted when they are used, after start-up, in the order the
// synthesis window converts them. usage is the hint of the command given.
struct ComposeOptions {
    std::string order = "1";
    std::string minStat = "1";
    std::vector<std::string> ranks = {"1", "1", "1", "1", "1", "1", "1"}; // steps 2..8
    bool append = false;
};
ComposeOptions ParseComposeOptions(const Args& args, std::size_t first, const std::string& usage);

inline constexpr const char* ComposeUsage =
    "usage: varnel compose [--order N] [--minstat N] [--ranks R2,R3,R4,R5,R6,R7,R8] [--append]";

// NomerPosled from --order and ReadPosled; MinStat, corrected below 1 with
// the window's message; NomerMax 1 for every step, steps 2..8 from --ranks;
// ComposeMelodNew. --append is left to the command: see AppendAndConfirm.
void ComposeFromOptions(MelodyState& state, const ComposeOptions& options);

// AppendMelodNew, confirmed with the window's message. A command calls it
// last, once its output has been written or its playback has ended, so that
// a command that fails leaves the list as it was and can simply be run again.
void AppendAndConfirm(MelodyState& state);

// "read K" and "list K": NomerMelOutput = K (converted here) (0 becomes 1 with the window's
// message), then ReadOutputMelod with its message on stderr.
void ReadListMelody(MelodyState& state, const std::string& number);

// "source N": NomerMelInput = N (converted here), clamped into 1..11 with the window's messages.
void ClampSourceNumber(MelodyState& state, const std::string& number);
