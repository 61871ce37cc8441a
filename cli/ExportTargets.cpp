#include "cli/ExportTargets.h"

#include "workbench/ExportPaths.h"

namespace {

void CheckNotAMelodyFile(const std::string& target) {
    if (const char* melodyFile = MelodyFileAt(target))
        throw RefusedExport(target + " is the melody file " + melodyFile +
                            "; choose another name for the export");
}

} // namespace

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

void CheckExportTargets(const ExportOptions& exports) {
    for (const ExportOption& option : exports)
        if (option.path)
            CheckNotAMelodyFile(*option.path);
    for (std::size_t i = 0; i < exports.size(); ++i) {
        for (std::size_t j = i + 1; j < exports.size(); ++j) {
            const std::optional<std::string>& a = exports[i].path;
            const std::optional<std::string>& b = exports[j].path;
            if (a && b && (*a == *b || SameFile(*a, *b)))
                throw RefusedExport(exports[i].name + ' ' + *a + " and " + exports[j].name + ' ' +
                                    *b + " name the same file; give each export its own name");
        }
    }
}
