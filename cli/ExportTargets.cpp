#include "cli/ExportTargets.h"

#include <sys/stat.h>

#include <filesystem>

#include "melody_data/MuzTypeUnit.h"
#include "sound/ExportFile.h"
#include "texts/Language.h"

namespace {

struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    std::string resolved; // the absolute path, links and dot-dots taken out
};

FileIdentity IdentityOf(const std::string& path) {
    FileIdentity identity;
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        identity.exists = true;
        identity.device = info.st_dev;
        identity.inode = info.st_ino;
    }
    std::error_code error;
    const std::filesystem::path absolute =
        std::filesystem::absolute(ExportDestination(path), error);
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    identity.resolved = (error ? absolute.lexically_normal() : resolved).string();
    return identity;
}

bool SameFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.exists || b.exists)
        return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

void CheckNotAMelodyFile(const std::string& target) {
    const FileIdentity identity = IdentityOf(target);
    for (const char* melodyFile : {InputFileName, PosledFileName, OutputFileName})
        if (SameFile(identity, IdentityOf(melodyFile)))
            throw RefusedExport(TrFormat("%1 — файл мелодий %2; выберите для экспорта другое имя",
                                         {target, melodyFile}));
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
            throw UsageError(TrFormat("после %1 нужно имя файла; %2", {word, usage}));
        if (option->path)
            throw UsageError(TrFormat("%1 указан дважды; %2", {word, usage}));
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
            if (a && b && (*a == *b || SameFile(IdentityOf(*a), IdentityOf(*b))))
                throw RefusedExport(TrFormat("%1 %2 и %3 %4 указывают на один файл; дайте "
                                             "каждому экспорту своё имя",
                                             {exports[i].name, *a, exports[j].name, *b}));
        }
    }
}
