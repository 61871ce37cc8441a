#include "cli/ExportTargets.h"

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
            throw UsageError(word + " needs a file name; " + usage);
        if (option->path)
            throw UsageError(word + " given twice; " + usage);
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
            throw UsageError(flag + " given twice; " + usage);
        found = true;
    }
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
    const ExportRequest& first = requests[refusal->first];
    if (refusal->kind == ExportRefusal::Kind::MelodyFile)
        throw RefusedExport(first.path + " is the melody file " + refusal->melodyFile +
                            "; choose another name for the export");
    const ExportRequest& second = requests[refusal->second];
    throw RefusedExport(first.name + ' ' + first.path + " and " + second.name + ' ' + second.path +
                        " name the same file; give each export its own name");
}
