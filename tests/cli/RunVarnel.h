#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "TempDir.h"

struct VarnelResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs varnel with the given arguments (already quoted for the shell) in the
// current directory, with no standard input. setUp, when given, is shell
// commands run first in the same subshell, such as "ulimit -v 9000"; stdout
// is a file to write the output to instead of capturing it (such as
// /dev/full), in which case out is empty.
inline VarnelResult RunVarnel(const std::string& arguments, const std::string& setUp = "",
                              const std::string& stdoutFile = "") {
    const std::string outFile = stdoutFile.empty() ? "varnel.out" : stdoutFile;
    std::string command = "(" + setUp + (setUp.empty() ? "" : "; ") + "exec '" + VARNEL_PATH +
                          "' " + arguments + ") </dev/null >'" + outFile + "' 2>varnel.err";
    int status = std::system(command.c_str());
    VarnelResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (stdoutFile.empty()) {
        result.out = ReadBytes("varnel.out");
        std::remove("varnel.out");
    }
    result.err = ReadBytes("varnel.err");
    std::remove("varnel.err");
    return result;
}
