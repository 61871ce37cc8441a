// SPDX-License-Identifier: GPL-3.0-or-later
// varnel: the command-line companion of VarnelKompozitor. Each run is one
// fresh process on the three melody files of the current directory.
#include <cstdio>
#include <new>
#include <string>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/StopSignals.h"
#include "melody_data/ErrorText.h"
#include "melody_data/FileSizeLimit.h"
#include "melody_data/ReportedError.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"

namespace {

// A help takes no further words: a stray one is more likely a mistyped
// command than something to ignore. hint names the help meant.
void RefuseWordsAfter(const std::string& word, int argc, char** argv, int at,
                      const std::string& hint) {
    if (argc > at + 1)
        throw UsageError(
            TrFormat("лишний аргумент «%1» после «%2»; см. «%3»", {argv[at + 1], word, hint}));
}

bool AsksForHelp(const std::string& word) {
    return word == "--help" || word == "-h";
}

std::string UnknownCommand(const std::string& word) {
    return TrFormat("неизвестная команда «%1»; см. «varnel --help»", {word});
}

int Dispatch(int argc, char** argv) {
    const std::string command = argv[1];
    if (AsksForHelp(command) || (command == "help" && argc == 2)) {
        RefuseWordsAfter(command, argc, argv, 1, "varnel --help");
        WriteOutput(GeneralHelp());
        return ExitOk;
    }
    if (command == "--version") {
        RefuseWordsAfter(command, argc, argv, 1, "varnel --help");
        WriteOutput(std::string("varnel ") + VARNEL_VERSION + '\n');
        return ExitOk;
    }
    const Command* found = FindCommand(command);
    if (found == nullptr)
        throw UsageError(UnknownCommand(command));
    // "varnel COMMAND --help" and "varnel help COMMAND".
    if (AsksForHelp(argv[2] != nullptr ? argv[2] : "") || command == "help") {
        const std::string about = AsksForHelp(argv[2]) ? command : argv[2];
        if (FindCommand(about) == nullptr)
            throw UsageError(UnknownCommand(about));
        RefuseWordsAfter(argv[2], argc, argv, 2, "varnel " + about + " --help");
        WriteOutput(CommandHelp(about));
        return ExitOk;
    }
    Args args(argv + 2, argv + argc);
    if (found->optionsWithValue != nullptr)
        args = SplitOptionValues(args, found->optionsWithValue());
    return found->run(args);
}

} // namespace

// The one place where a failure becomes its report and exit code.
int main(int argc, char** argv) {
    // Output beyond a file-size limit is a write error like a full disk's,
    // for standard output as for every file.
    ReportFileSizeLimitAsWriteError();
    if (argc < 2) {
        PrintMessage(ShortHint());
        return ExitUsage;
    }
    try {
        return Dispatch(argc, argv);
    } catch (const ReportedError& error) {
        PrintReport(error);
        return error.ExitCode();
    } catch (const ExportStopped&) {
        // A stop's code is its signal's (StopSignals.h).
        return ExitCodeOfStop();
    } catch (const std::bad_alloc&) {
        // Written as it stands: building a message could need memory too.
        std::fputs(OutOfMemoryReport, stderr);
        std::fputc('\n', stderr);
        return ExitFileError;
    }
}
