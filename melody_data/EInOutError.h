#pragma once

#include <stdexcept>
#include <string>

// The one error of the file layer: a code and the exact message the user sees.
// The message carries no full stop; whoever reports it adds one.
class EInOutError : public std::runtime_error {
  public:
    EInOutError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
    int Code() const { return code_; }

    // The error for a failed system call, by its errno. boundName is the
    // file's name as bound, shown when the path itself does not exist.
    static EInOutError FromErrno(int err, const std::string& boundName);
    // The same for a failed open of name: a missing file is code 2, but a name
    // whose directory is missing (or a removed working directory) is code 3.
    static EInOutError OpenFailure(int err, const std::string& name);
    static EInOutError InvalidNumericInput();

  private:
    int code_;
};
