// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "melody_data/ReportedError.h"

// The one error of the file layer: a code and the exact message the user sees.
// The message carries no full stop; whoever reports it adds one.
//
// It also says which file failed (empty where no file is involved, such as
// standard output) and whether the failure was another instance of the
// program holding that file, so that a front end can explain it; neither is
// part of the message.
class EInOutError : public ReportedError {
  public:
    EInOutError(int code, const std::string& message)
        : ReportedError(ExitFileError, message), code_(code) {}
    int Code() const { return code_; }

    const std::string& FileName() const { return fileName_; }
    bool HeldByAnotherInstance() const { return heldByAnotherInstance_; }
    // True when the message itself names the file ("Invalid file name -
    // NAME"), so that a report need not name it again.
    bool MessageNamesFile() const { return messageNamesFile_; }
    // The folder of the file, as the name gives it, when the failure was that
    // this folder does not exist (OpenFailure); empty otherwise. varnel says
    // so, where the windows keep the runtime's message.
    const std::string& MissingFolder() const { return missingFolder_; }

    // The same error, naming the file it happened on.
    EInOutError& OnFile(const std::string& name) {
        fileName_ = name;
        return *this;
    }
    EInOutError& ForHeldFile() {
        heldByAnotherInstance_ = true;
        return *this;
    }

    // The error for a failed system call, by its errno. boundName is the
    // file's name as bound, shown when the path itself does not exist; the
    // error names that file.
    static EInOutError FromErrno(int err, const std::string& boundName);
    // The same for a failed open of name: a missing file is code 2, but a name
    // whose directory is missing (or a removed working directory) is code 3.
    static EInOutError OpenFailure(int err, const std::string& name);
    static EInOutError InvalidNumericInput();
    // Code 3, the runtime's "Invalid file name - NAME".
    static EInOutError InvalidFileName(const std::string& name);

  private:
    int code_;
    std::string fileName_;
    bool heldByAnotherInstance_ = false;
    bool messageNamesFile_ = false;
    std::string missingFolder_;
};
