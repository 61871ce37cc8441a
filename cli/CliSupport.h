// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <vector>

#include "cli/Messages.h"
#include "melody_data/MuzTypeUnit.h"
#include "melody_data/ReportedError.h"
#include "melody_data/RuntimeError.h"
#include "synthesis/CompositionObserver.h"
#include "workbench/NewMelodySteps.h"

// Exit codes of varnel: ExitOk, and those of ReportedError.h; a failed
// start-up ends with the program's runtime error, StartUpRuntimeError (217).
constexpr int ExitOk = 0;

// Bad usage: the text is a one-line hint; main prints it and exits with 2.
class UsageError : public ReportedError {
  public:
    explicit UsageError(const std::string& hint) : ReportedError(ExitUsage, hint) {}
};

// Start-up failed; the report has already been printed.
class StartUpFailed : public ReportedError {
  public:
    StartUpFailed() : ReportedError(StartUpRuntimeError, "") {}
};

using Args = std::vector<std::string>;

// The words with every "--option=value" of an option in withValue made the
// two words "--option" "value", as getopt-style tools take them; a word that
// is the value of the option before it stays as it is.
Args SplitOptionValues(const Args& args, const std::vector<std::string>& withValue);

// Runs the start-up on the files of the current directory. On failure prints
// "Runtime error 217 at XXXXXXXX" and the cause on stderr, then throws
// StartUpFailed.
void StartUpOrReport(MelodyState& state);

// The 64 notes separated by single blanks, no line break.
std::string JoinNotes(const TMelod& melody);

// Options shared by "compose", "tones new" and "play new": --order N,
// --minstat N, --ranks R2,...,R8, --append. Parsing starts at args[first] and
// checks only the shape (unknown words, missing values, seven ranks): the
// numbers are converted when they are used, after start-up, in the order the
// synthesis window converts them. usage is the hint of the command given.
struct ComposeOptions {
    ComposeTexts texts; // as the boxes hold them, "1" where no option is given
    bool append = false;
    bool json = false; // --json, which only "explain" takes
};
ComposeOptions ParseComposeOptions(const Args& args, std::size_t first, const std::string& usage);
// The same, also taking --json where a compose option may stand.
ComposeOptions ParseComposeOptionsWithJson(const Args& args, std::size_t first,
                                           const std::string& usage);

// The option of a composer's setting at args[at] (--order, --minstat,
// --ranks) with its value, taken into texts, at then at the value: the one
// parser of the settings' options, for compose and for sweep, whose texts
// are lists. False when args[at] is no such option. A missing value is bad
// usage, and so are ranks that are not seven (the report ranksNotSeven).
bool TakeComposerSetting(const Args& args, std::size_t& at, ComposeTexts& texts,
                         const std::string& ranksNotSeven, const std::string& usage);
// Those options, in the order of the settings: "--order", "--minstat", ...
std::vector<std::string> ComposerSettingOptions();

// Composes from the options' texts as the window does from its boxes
// (ComposeFromTexts): the order first, then MinStat, then the ranks, so that a
// rank that does not convert comes after the MinStat message. A number that
// does not convert propagates as EConvertError (exit 2). --append is left to
// the command, which appends with AppendNewMelody once its output has been
// written or its playback has ended, so that a command that fails leaves the
// list as it was and can simply be run again.
void ComposeFromOptions(MelodyState& state, const ComposeOptions& options,
                        CompositionObserver* observer = nullptr);
