// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <stdexcept>
#include <string>

// The exit codes of the failures varnel reports: a file that cannot be read
// or written, or an export refused, ends with ExitFileError; bad usage or a
// number that does not convert with ExitUsage.
constexpr int ExitFileError = 1;
constexpr int ExitUsage = 2;

// Every failure that ends a request with a report to the user: the report,
// one line in the language of the run, made once where the failure is found,
// and the exit code varnel ends with. An empty report prints nothing (it has
// been printed already).
class ReportedError : public std::runtime_error {
  public:
    ReportedError(int exitCode, const std::string& report)
        : std::runtime_error(report), exitCode_(exitCode) {}
    int ExitCode() const noexcept { return exitCode_; }

  private:
    int exitCode_;
};
