// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sstream>
#include <string>
#include <vector>

// What a run of varnel came to.
struct VarnelResult {
    int exitCode = -1; // -1 when it did not exit (a signal ended it)
    std::string out;
    std::string err;
};

// The lines of varnel's output, without their line breaks.
inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// How varnel is run; every part may be left out.
struct VarnelRun {
    std::string folder = "";     // where it runs; the current directory when empty
    std::string input = "";      // its standard input; /dev/null when empty
    std::string setUp = "";      // shell commands run first in the same subshell, such as a ulimit
    std::string stdoutFile = ""; // a file for the output instead of capturing it (out stays empty)
};

// Runs the program at `program` with the arguments, which are shell words
// already quoted (and may go on into a pipe). Its output and errors are
// captured outside the folder it runs in.
VarnelResult RunProgram(const std::string& program, const std::string& arguments,
                        const VarnelRun& how = {});

// Test programs that run varnel are built with its path in VARNEL_PATH.
#ifdef VARNEL_PATH
inline VarnelResult RunVarnel(const std::string& arguments, const VarnelRun& how = {}) {
    return RunProgram(VARNEL_PATH, arguments, how);
}
#endif
