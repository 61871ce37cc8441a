// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliSupport.h"

// The commands of varnel, one row each: what the user types, what the help
// says of it, and what runs it. main, the help, the bash completion and the
// help's tests read this table.
struct Command {
    std::string_view name;
    // The words after the name as its usage line shows them, and what its
    // help says after that line; both Russian, shown through Tr.
    const char* arguments;
    const char* details;
    // args holds the words after the command's name. Returns the exit code
    // or throws (a VarnelError, EInOutError, std::bad_alloc), which main
    // turns into the report and exit code. Output goes through WriteOutput,
    // messages through PrintMessage and PrintFileError. Null for help, which
    // main answers itself.
    int (*run)(const Args& args);
    // The lines of its file options after its details, made from the table
    // of export formats (CommandHelp.h); null for a command without them.
    std::string (*fileOptions)() = nullptr;
    // The same options as the usage line shows them after its arguments,
    // "[--wav ФАЙЛ] [--midi ФАЙЛ] [--tempered] ...", from the same table.
    std::string (*fileUsage)() = nullptr;
    // The options that take a value, which may also be given as
    // "--option=value" (SplitOptionValues); null for a command without them.
    std::vector<std::string> (*optionsWithValue)() = nullptr;
};

// The endings of the files that import reads, "mid" and the others, without
// their dots, for the completion (ImportCommand.cpp).
std::vector<std::string> TuneFileEndings();

// Every command, in the order the help lists them.
std::span<const Command> AllCommands();
// The command of that name, or null.
const Command* FindCommand(std::string_view name);
