// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/RunVarnel.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Runs a program through the shell and collects its exit code and output from files in a temporary
// folder. Quoted keeps a word literal by closing the quotes around an apostrophe: it's becomes
// 'it'\''s'.
std::string Quoted(const std::string& word) {
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

} // namespace

// The captures folder must live until both files are read. Empty input means /dev/null, so the
// program meets the end of its input at once.
VarnelResult RunProgram(const std::string& program, const std::string& arguments,
                        const VarnelRun& how) {
    const TempFolder captures;
    const std::string outFile = (captures.Path() / "out").string();
    const std::string errFile = (captures.Path() / "err").string();
    std::string inFile = "/dev/null";
    if (!how.input.empty()) {
        inFile = (captures.Path() / "in").string();
        WriteBytes(inFile, how.input);
    }
    // setUp and arguments go in unquoted, so the shell splits and expands them. exec puts the
    // program in the subshell's place, after setUp has taken effect there.
    std::string command = "(" + how.setUp + (how.setUp.empty() ? "" : "; ") + "exec " +
                          Quoted(program) + " " + arguments + ") <" + Quoted(inFile) + " >" +
                          Quoted(how.stdoutFile.empty() ? outFile : how.stdoutFile) + " 2>" +
                          Quoted(errFile);
    // The cd comes before the redirections, so a relative stdoutFile is created in that folder.
    if (!how.folder.empty())
        command = "cd " + Quoted(how.folder) + " && " + command;
    const int status = std::system(command.c_str());
    VarnelResult result;
    // A shell that did not exit normally gives -1.
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (how.stdoutFile.empty())
        result.out = ReadBytes(outFile);
    result.err = ReadBytes(errFile);
    return result;
}
