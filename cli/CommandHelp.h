// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string>
#include <string_view>

// What varnel says of itself, in the language of the run: its help, the help
// of each command, and the usage line that a command's help begins with and
// its usage errors end with. The texts are written in Russian, the
// programs' own language, and shown through Tr.

// "usage: varnel compose [--order N] ..." for a command of AllCommands (Commands.h).
std::string Usage(std::string_view command);

// The help of varnel ("varnel --help"), and that of one command ("varnel
// help COMMAND", "varnel COMMAND --help"); each ends with a line break.
std::string GeneralHelp();
std::string CommandHelp(std::string_view command);

// The help's lines of the file options of play and show, one entry an
// option, from the table of export formats: play describes its sounds and
// scores, show its pictures and names the scores as at play.
std::string PlayFileOptions();
std::string ShowFileOptions();
// The same options in the usage lines of play and show, each format's flag
// after it: " [--wav ФАЙЛ] [--midi ФАЙЛ] [--tempered] ...".
std::string PlayFileUsage();
std::string ShowFileUsage();

// The hint of bad usage without a command: "usage: varnel COMMAND [ARGS];
// try 'varnel --help'".
std::string ShortHint();
