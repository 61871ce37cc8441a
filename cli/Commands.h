// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CliSupport.h"

// One function per varnel command; args holds the words after the command's
// name. Each returns the exit code or throws (UsageError, EConvertError,
// EInOutError, RefusedExport, StartUpFailed, std::bad_alloc), which main turns
// into the report and exit code. Output goes through WriteOutput, messages
// through PrintMessage and PrintFileError.
int RunRead(const Args& args);
int RunCompose(const Args& args);
int RunExplain(const Args& args);
int RunTones(const Args& args);
int RunPlay(const Args& args);
int RunShow(const Args& args);
int RunImport(const Args& args);
int RunSweep(const Args& args);
