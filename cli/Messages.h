// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

#include "melody_data/EInOutError.h"

// Everything varnel says goes through here: messages to stderr, one line
// each, and the output of the commands on stdout.

// text with every control byte (0..31 and 127) written as \xNN, two
// lowercase hexadecimal digits, so that an argument quoted in a message
// cannot move the cursor, change colours or break the line. Other bytes,
// the backslash and UTF-8 included, stay as they are, so every message
// without control bytes is unchanged.
std::string EscapeControlBytes(std::string_view text);

// One line on stderr: text escaped as above, then a line break.
void PrintMessage(std::string_view text);

// The report of a file error: "NAME: MESSAGE." when it names a file,
// "MESSAGE." when it does not (standard output) or when the message names the
// file itself ("Invalid file name - NAME."), "NAME: каталог FOLDER не
// существует." when the file's folder is missing, and, when another instance
// of the program held the file, a second line that says so.
void PrintFileError(const EInOutError& error);

// The report of any failure: a file error's as above, another's as it
// stands, and nothing for an empty one.
void PrintReport(const ReportedError& error);

// Writes text to stdout and flushes it; output that cannot be written (a
// full disk, a closed pipe) throws the EInOutError of its errno, naming no
// file.
void WriteOutput(std::string_view text);
