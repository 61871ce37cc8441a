#include "ExportTargets.h"

#include <sys/stat.h>

#include <filesystem>

#include "ExportFile.h"
#include "MuzTypeUnit.h"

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
            throw RefusedExport(target + " is the melody file " + melodyFile +
                                "; choose another name for the export");
}

} // namespace

void CheckExportTargets(const std::optional<std::string>& wavPath,
                        const std::optional<std::string>& midiPath) {
    for (const std::optional<std::string>& path : {wavPath, midiPath})
        if (path)
            CheckNotAMelodyFile(*path);
    if (wavPath && midiPath &&
        (*wavPath == *midiPath || SameFile(IdentityOf(*wavPath), IdentityOf(*midiPath))))
        throw RefusedExport("--wav " + *wavPath + " and --midi " + *midiPath +
                            " name the same file; give each export its own name");
}
