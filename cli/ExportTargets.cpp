// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ExportTargets.h"

#include "texts/Language.h"

// Builds a command's file options from the table of export formats, fills them in from the command
// line, and turns the filled ones into requests to check. The ExportOptions list is the shared
// state: OptionsOf makes it with no paths, TakeExportOptions sets them, and RequestsOf passes over
// options still without one. The words must therefore be taken before AnyExport or
// CheckExportTargets is asked, or both find nothing requested.
ExportOptions OptionsOf(std::span<const ExportKind> kinds) {
    ExportOptions options;
    for (const ExportKind kind : kinds)
        for (const ExportFormatRow& row : ExportFormats())
            if (row.kind == kind)
                options.push_back({row.option, row.format, {}});
    return options;
}

Args TakeExportOptions(const Args& args, ExportOptions& exports, const std::string& usage) {
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        ExportOption* option = nullptr;
        for (ExportOption& candidate : exports)
            if (i > 0 && word == candidate.name)
                option = &candidate;
        if (option == nullptr) {
            rest.push_back(word);
            continue;
        }
        if (i + 1 >= args.size())
            throw UsageError(TrFormat("после %1 нужно имя файла; %2", {word, usage}));
        if (option->path)
            throw UsageError(TrFormat("%1 указан дважды; %2", {word, usage}));
        // The next word is the file name whatever it looks like, so an option's name standing here
        // becomes a path.
        option->path = args[++i];
    }
    return rest;
}

bool TakeFlag(Args& args, const std::string& flag, const std::string& usage) {
    bool found = false;
    Args rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i == 0 || args[i] != flag) {
            rest.push_back(args[i]);
            continue;
        }
        if (found)
            throw UsageError(TrFormat("%1 указан дважды; %2", {flag, usage}));
        found = true;
    }
    // Assigned only after the whole scan, so a flag given twice throws with args unchanged.
    args = rest;
    return found;
}

std::vector<ExportRequest> RequestsOf(const ExportOptions& exports) {
    std::vector<ExportRequest> requests;
    for (const ExportOption& option : exports)
        if (option.path)
            requests.push_back({option.name, option.format, *option.path});
    return requests;
}

bool AnyExport(const ExportOptions& exports) {
    return !RequestsOf(exports).empty();
}

void CheckExportTargets(const ExportOptions& exports) {
    const std::vector<ExportRequest> requests = RequestsOf(exports);
    const std::optional<ExportRefusal> refusal = RefusalOf(requests);
    if (!refusal)
        return;
    throw RefusedExport(RefusalReport(requests, *refusal));
}
