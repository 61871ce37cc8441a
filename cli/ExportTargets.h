// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/CliSupport.h"
#include "workbench/ExportFormats.h"
#include "workbench/Exports.h"

// An export that would destroy a melody file or the other export; the text
// is the one-line report. varnel exits with the file-error code.
class RefusedExport : public ReportedError {
  public:
    explicit RefusedExport(const std::string& report) : ReportedError(ExitFileError, report) {}
};

// One file option of a command, "--wav FILE" or "--svg FILE": its name and,
// when it was given, its file.
struct ExportOption {
    std::string name;
    ExportFormat format = ExportFormat::Wav;
    std::optional<std::string> path;
};
using ExportOptions = std::vector<ExportOption>;

// The file options of the formats of these kinds (ExportFormats.h), kind by
// kind, each kind's in the table's order: the order in which they are
// checked and written.
ExportOptions OptionsOf(std::span<const ExportKind> kinds);

// What play and show write, in the order they take their options.
inline constexpr ExportKind PlayWrites[] = {ExportKind::Sound, ExportKind::Score};
inline constexpr ExportKind ShowWrites[] = {ExportKind::Picture, ExportKind::Score};

// Takes the options of exports out of args wherever they stand after the
// target's name and returns the words left, which belong to the target. An
// option without a file name, or given twice, is bad usage.
Args TakeExportOptions(const Args& args, ExportOptions& exports, const std::string& usage);

// Takes a flag (such as --tempered) out of args wherever it stands after the
// target's name; true when it was there. Given twice, it is bad usage.
bool TakeFlag(Args& args, const std::string& flag, const std::string& usage);

// The files asked for, in the options' order.
std::vector<ExportRequest> RequestsOf(const ExportOptions& exports);
bool AnyExport(const ExportOptions& exports);

// Checked before anything plays or is written, by the rule both front ends
// follow (RefusalOf): no target may be one of the three melody files of the
// working folder, under any name or link, and no two may be one file. The
// exports are checked in their order in exports.
void CheckExportTargets(const ExportOptions& exports);
