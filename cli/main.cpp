// varnel: the command-line companion of VarnelKompozitor. Each run is one
// fresh process on the three melody files of the current directory.
#include <cstdio>
#include <new>
#include <string>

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
    "  play TARGET [--wav FILE] [--midi FILE] [--tempered]\n"
    "       [--musicxml FILE] [--abc FILE] [--ly FILE]\n"
    "                      play TARGET on the sound device, or write it as WAV, MIDI\n"
    "                      (tuned to the program's notes by pitch bends; --tempered:\n"
    "                      plain keys), or as a MusicXML, ABC or LilyPond score\n"
    "  show TARGET [--svg FILE] [--png FILE] [--musicxml FILE] [--abc FILE] [--ly FILE]\n"
    "                      draw TARGET as a piano roll with its title, as SVG or PNG,\n"
    "                      or write it as a score\n"
    "  import FILE [--track N] [--channel N] [--part ID] [--voice ID] [--tune X]\n"
    "       [--from N] [--repeat] [FILE ...] [--row N | --write FILE] [--json]\n"
    "                      take a source melody from a MIDI, MusicXML (.mxl too) or\n"
    "                      ABC file and report it; --row N writes it as source melody\n"
    "                      N of Muz72IN.TXT, --write FILE makes a new file of 11 tunes\n"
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
    "            130 (143) play stopped by Ctrl+C (SIGTERM)\n";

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
    if (command == "import")
        return RunImport(rest);
    throw UsageError("unknown command '" + command + "'; try 'varnel --help'");
}

} // namespace

// The one place where a failure becomes its report and exit code.
int main(int argc, char** argv) {
    // Output beyond a file-size limit is a write error like a full disk's,
    // for standard output as for every file.
    ReportFileSizeLimitAsWriteError();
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
