#pragma once

#include <optional>
#include <stdexcept>
#include <string>

// An export that would destroy a melody file or the other export; the text
// is the one-line report. varnel exits with the file-error code.
class RefusedExport : public std::runtime_error {
  public:
    explicit RefusedExport(const std::string& report) : std::runtime_error(report) {}
};

// Checked before anything plays or is written: neither target may be one of
// the three melody files of the working folder, under any name or link, and
// the two may not be one file. Files are the same when both exist and share
// device and inode (a hard or symbolic link, another spelling of the path),
// or when neither exists and their paths resolve to the same place.
void CheckExportTargets(const std::optional<std::string>& wavPath,
                        const std::optional<std::string>& midiPath);
