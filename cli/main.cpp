// varnel: the command-line companion of VarnelKompozitor. Each run is one
// fresh process on the three melody files of the current directory.
#include <cstdio>
#include <new>
#include <string>

#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "melody_data/EInOutError.h"
#include "melody_data/ErrorText.h"
#include "melody_data/IntegerText.h"
#include "melody_data/RuntimeError.h"
#include "workbench/SweepGrid.h"

namespace {

const char* const HelpText =
    "usage: varnel COMMAND [ARGS]\n"
    "\n"
    "Works on Muz72IN.TXT, Posledovatel.TXT and Muz72Out.TXT in the current directory.\n"
    "\n"
    "commands:\n"
    "  compose [--order N] [--minstat N] [--ranks R2,R3,R4,R5,R6,R7,R8] [--append]\n"
    "                      compose a new 64-note melody and print it; --append adds it\n"
    "                      to the list of composed melodies\n"
    "  explain [compose options] [--json]\n"
    "                      compose as compose does and show why each note was chosen:\n"
    "                      every step's choices, the shift and the longest run copied\n"
    "                      from each source melody; --json prints it as one line of\n"
    "                      compact JSON\n"
    "  read K              print melody K of the list of composed melodies\n"
    "  tones TARGET        print the tone requests of TARGET, one 'FREQ DUR' per line\n"
    "  play TARGET [--wav FILE] [--midi FILE]\n"
    "                      play TARGET on the sound device, or write it as WAV or MIDI\n"
    "  show TARGET [--svg FILE] [--png FILE]\n"
    "                      draw TARGET as a piano roll with its title, as SVG or PNG\n"
    "  sweep [--order LIST] [--minstat LIST] [--ranks R2,...,R8] [--json] [--svg FILE]\n"
    "        [--append N]  compose every combination of the settings (a LIST holds\n"
    "                      numbers and ranges A..B separated by commas, a rank a number\n"
    "                      or a range) and print each distinct melody once, the most\n"
    "                      novel first, as CSV or JSON; --svg draws them, --append adds\n"
    "                      the N most novel to the list of composed melodies\n"
    "\n"
    "targets:\n"
    "  source N            source melody N (1..11)\n"
    "  list K              melody K of the list of composed melodies\n"
    "  new [compose options]  a newly composed melody\n"
    "  besm4               the four BESM-4 melodies of 1972\n"
    "\n"
    "  --help              show this help\n"
    "  --version           show the version\n"
    "\n"
    "exit codes: 0 done, 1 file error, 2 bad usage or number, 217 start-up failed,\n"
    "            130 (143) play or sweep stopped by Ctrl+C (SIGTERM)\n";

const char* const ShortHint = "usage: varnel COMMAND [ARGS]; try 'varnel --help'";
// --help and --version take no further words: a stray one is more likely a
// mistyped command than something to ignore.
void RefuseExtraWords(const std::string& command, int argc, char** argv) {
    if (argc > 2)
        throw UsageError("unexpected argument '" + std::string(argv[2]) + "' after '" + command +
                         "'; try 'varnel --help'");
}

int Dispatch(int argc, char** argv) {
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        RefuseExtraWords(command, argc, argv);
        WriteOutput(HelpText);
        return ExitOk;
    }
    if (command == "--version") {
        RefuseExtraWords(command, argc, argv);
        WriteOutput(std::string("varnel ") + VARNEL_VERSION + '\n');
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
    throw UsageError("unknown command '" + command + "'; try 'varnel --help'");
}

} // namespace

// The one place where a failure becomes its report and exit code.
int main(int argc, char** argv) {
    if (argc < 2) {
        PrintMessage(ShortHint);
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
    } catch (const StartUpFailed&) {
        return StartUpRuntimeError;
    } catch (const std::bad_alloc&) {
        // Written as it stands: building a message could need memory too.
        std::fputs(OutOfMemoryReport, stderr);
        std::fputc('\n', stderr);
        return ExitFileError;
    }
}
