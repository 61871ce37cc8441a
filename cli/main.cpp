// varnel: the command-line companion of VarnelKompozitor. Each run is one
// fresh process on the three melody files of the current directory.
#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

#include "Commands.h"
#include "EInOutError.h"
#include "ErrorText.h"
#include "IntegerText.h"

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
    "  read K              print melody K of the list of composed melodies\n"
    "  tones TARGET        print the tone requests of TARGET, one 'FREQ DUR' per line\n"
    "  play TARGET [--wav FILE] [--midi FILE]\n"
    "                      play TARGET on the sound device, or write it as WAV or MIDI\n"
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
    "exit codes: 0 done, 1 file error, 2 bad usage or number, 217 start-up failed\n";

const char* const ShortHint = "usage: varnel COMMAND [ARGS]; try 'varnel --help'";

int Dispatch(const std::string& command, const Args& rest) {
    if (command == "read")
        return RunRead(rest);
    if (command == "compose")
        return RunCompose(rest);
    if (command == "tones")
        return RunTones(rest);
    if (command == "play")
        return RunPlay(rest);
    throw UsageError("unknown command '" + command + "'; try 'varnel --help'");
}

int Run(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << ShortHint << '\n';
        return ExitUsage;
    }
    std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << HelpText;
        return ExitOk;
    }
    if (command == "--version") {
        std::cout << "varnel " << VARNEL_VERSION << '\n';
        return ExitOk;
    }
    Args rest(argv + 2, argv + argc);
    try {
        return Dispatch(command, rest);
    } catch (const UsageError& error) {
        std::cerr << error.what() << '\n';
        return ExitUsage;
    } catch (const EConvertError& error) {
        std::cerr << error.what() << '\n';
        return ExitUsage;
    } catch (const EInOutError& error) {
        std::cerr << WithFullStop(error.what()) << '\n';
        return ExitFileError;
    } catch (const StartUpFailed&) {
        return ExitStartUpFailed;
    }
}

} // namespace

int main(int argc, char** argv) {
    int exitCode = Run(argc, argv);
    // Output that never arrived (a full disk, a closed pipe) is a failure too.
    errno = 0;
    std::cout.flush();
    if ((!std::cout || std::fflush(stdout) != 0) && exitCode == ExitOk) {
        int err = errno != 0 ? errno : EIO;
        std::cerr << WithFullStop(EInOutError::FromErrno(err, "").what()) << '\n';
        return ExitFileError;
    }
    return exitCode;
}
