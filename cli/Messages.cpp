// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Messages.h"

#include <stdio_ext.h>

#include <cerrno>
#include <cstdio>
#include <iostream>

#include "melody_data/ErrorText.h"
#include "texts/Language.h"

std::string EscapeControlBytes(std::string_view text) {
    static const char* const HexDigits = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(text.size());
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            escaped += "\\x";
            escaped += HexDigits[byte >> 4];
            escaped += HexDigits[byte & 15];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

void PrintMessage(std::string_view text) {
    std::cerr << EscapeControlBytes(text) << '\n';
}

void PrintFileError(const EInOutError& error) {
    const std::string& name = error.FileName();
    if (!error.MissingFolder().empty()) {
        PrintMessage(
            WithFullStop(TrFormat("%1: каталог %2 не существует", {name, error.MissingFolder()})));
        return;
    }
    const std::string message = WithFullStop(error.what());
    // A message that names its file already is not prefixed with it again.
    PrintMessage(name.empty() || error.MessageNamesFile() ? message : name + ": " + message);
    if (error.HeldByAnotherInstance())
        PrintMessage(TrFormat("Другой экземпляр программы использует %1.", {name}));
}

void PrintReport(const ReportedError& error) {
    if (const auto* fileError = dynamic_cast<const EInOutError*>(&error))
        PrintFileError(*fileError);
    else if (*error.what() != '\0')
        PrintMessage(error.what());
}

void WriteOutput(std::string_view text) {
    errno = 0;
    const std::size_t written = std::fwrite(text.data(), 1, text.size(), stdout);
    if (written == text.size() && std::fflush(stdout) == 0)
        return;
    const int err = errno != 0 ? errno : EIO;
    // What could not be written is dropped, so that the flush at exit cannot
    // deliver part of it after the failure has been reported.
    __fpurge(stdout);
    std::clearerr(stdout);
    throw EInOutError::FromErrno(err, "");
}
