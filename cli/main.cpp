// SPDX-License-Identifier: GPL-3.0-or-later
// varnel: the command-line companion of VarnelKompozitor. Each run is one
// fresh process on the three melody files of the current directory.
#include <cstdio>
#include <new>
#include <string>

#include "cli/CommandHelp.h"
#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "cli/StopSignals.h"
#include "importing/SourceLines.h"
#include "melody_data/EInOutError.h"
#include "melody_data/ErrorText.h"
#include "melody_data/FileSizeLimit.h"
#include "melody_data/IntegerText.h"
#include "melody_data/RuntimeError.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"
#include "workbench/SweepGrid.h"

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
    if (!IsCommand(command))
        throw UsageError(UnknownCommand(command));
    // "varnel COMMAND --help" and "varnel help COMMAND".
    if (AsksForHelp(argv[2] != nullptr ? argv[2] : "") || command == "help") {
        const std::string about = AsksForHelp(argv[2]) ? command : argv[2];
        if (!IsCommand(about))
            throw UsageError(UnknownCommand(about));
        RefuseWordsAfter(argv[2], argc, argv, 2, "varnel " + about + " --help");
        WriteOutput(CommandHelp(about));
        return ExitOk;
    }
    const Args rest(argv + 2, argv + argc);
    if (command == "read")
        return RunRead(rest);
    if (command == "compose")
        return RunCompose(rest);
    if (command == "explain")
        return RunExplain(rest);
    if (command == "tones")
        return RunTones(rest);
    if (command == "play")
        return RunPlay(rest);
    if (command == "show")
        return RunShow(rest);
    if (command == "sweep")
        return RunSweep(rest);
    return RunImport(rest);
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
    } catch (const UsageError& error) {
        PrintMessage(error.what());
        return ExitUsage;
    } catch (const EConvertError& error) {
        PrintMessage(error.what());
        return ExitUsage;
    } catch (const EInOutError& error) {
        PrintFileError(error);
        return ExitFileError;
    } catch (const SweepTextError& error) {
        PrintMessage(std::string(error.what()) + "; try 'varnel --help'");
        return ExitUsage;
    } catch (const RefusedExport& error) {
        PrintMessage(error.what());
        return ExitFileError;
    } catch (const ImportRefused& error) {
        PrintMessage(error.what());
        return ExitFileError;
    } catch (const StartUpFailed&) {
        return StartUpRuntimeError;
    } catch (const ExportStopped&) {
        return ExitCodeOfStop();
    } catch (const std::bad_alloc&) {
        // Written as it stands: building a message could need memory too.
        std::fputs(OutOfMemoryReport, stderr);
        std::fputc('\n', stderr);
        return ExitFileError;
    }
}
