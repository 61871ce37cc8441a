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
// current directory, with no standard input.
inline VarnelResult RunVarnel(const std::string& arguments) {
    std::string command =
        std::string("'") + VARNEL_PATH + "' " + arguments + " </dev/null >varnel.out 2>varnel.err";
    int status = std::system(command.c_str());
    VarnelResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = ReadBytes("varnel.out");
    result.err = ReadBytes("varnel.err");
    std::remove("varnel.out");
    std::remove("varnel.err");
    return result;
}
