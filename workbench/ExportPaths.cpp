/*
 * Decides whether two paths lead to one file, and whether a path leads to one of the three melody
 * files. Both questions reduce each path to an identity and compare the identities. An identity is
 * a snapshot of the disk, so an answer holds only until files are created, removed or relinked.
 */
#include "workbench/ExportPaths.h"

#include <sys/stat.h>

#include <filesystem>

#include "melody_data/MuzTypeUnit.h"
#include "sound/ExportFile.h"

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
    // Unlike canonical, this accepts a path whose last parts do not exist yet, as with a new
    // export.
    std::filesystem::path resolved = std::filesystem::weakly_canonical(absolute, error);
    identity.resolved = (error ? absolute.lexically_normal() : resolved).string();
    return identity;
}

bool SameIdentity(const FileIdentity& a, const FileIdentity& b) {
    // An existing file never equals a missing one, whatever their resolved paths say.
    if (a.exists || b.exists)
        return a.exists && b.exists && a.device == b.device && a.inode == b.inode;
    return a.resolved == b.resolved;
}

} // namespace

bool SameFile(const std::string& a, const std::string& b) {
    return SameIdentity(IdentityOf(a), IdentityOf(b));
}

const char* MelodyFileAt(const std::string& path) {
    const FileIdentity identity = IdentityOf(path);
    for (const char* melodyFile : {InputFileName, PosledFileName, OutputFileName})
        if (SameIdentity(identity, IdentityOf(melodyFile)))
            return melodyFile;
    return nullptr;
}
