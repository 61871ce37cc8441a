// SPDX-License-Identifier: GPL-3.0-or-later
// varnel's help: the whole of it, and each command's, asked for as
// "varnel COMMAND --help" or "varnel help COMMAND", in the language of the
// run; Russian and English say the same commands, targets, options and exit
// codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "cli/Commands.h"
#include "tests/support/RunVarnel.h"
#include "tests/support/TempWorkDir.h"

namespace {

const VarnelRun InEnglish{.setUp = "export LANGUAGE=en"};

// The words of a help that are the same in every language: the options, and
// the first word of each entry (a line indented by two blanks), in order.
struct Shape {
    std::vector<std::string> entries;
    std::set<std::string> options;
    std::vector<std::string> numbers; // of the exit codes' lines
    bool operator==(const Shape&) const = default;
};

Shape ShapeOf(const std::string& help) {
    Shape shape;
    static const std::regex option("--[a-z]+");
    for (const std::string& line : Lines(help)) {
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            shape.entries.push_back(line.substr(2, line.find(' ', 2) - 2));
        for (auto i = std::sregex_iterator(line.begin(), line.end(), option);
             i != std::sregex_iterator(); ++i)
            shape.options.insert(i->str());
    }
    static const std::regex number("[0-9]+");
    const std::size_t codes = help.find("exit codes:") != std::string::npos
                                  ? help.find("exit codes:")
                                  : help.find("коды выхода:");
    if (codes != std::string::npos)
        for (auto i =
                 std::sregex_iterator(help.begin() + static_cast<long>(codes), help.end(), number);
             i != std::sregex_iterator(); ++i)
            shape.numbers.push_back(i->str());
    return shape;
}

bool HasCyrillic(const std::string& text) {
    return text.find('\xD0') != std::string::npos || text.find('\xD1') != std::string::npos;
}

// Every command has its help, asked for in every way, and it needs none of
// the melody files: this folder is empty.
TEST(VarnelHelp, EveryCommandHasItsOwnAskedForEitherWay) {
    TempWorkDir dir;
    for (const Command& row : AllCommands()) {
        const std::string command(row.name);
        SCOPED_TRACE(command);
        const VarnelResult asked = RunVarnel("help " + command);
        EXPECT_EQ(asked.exitCode, 0);
        EXPECT_EQ(asked.err, "");
        const std::string usage = std::string("использование: varnel ") + command;
        EXPECT_EQ(asked.out.rfind(usage, 0), 0u) << asked.out;
        EXPECT_NE(asked.out.find("\n\n"), std::string::npos);
        for (const char* word : {" --help", " -h"}) {
            const VarnelResult after = RunVarnel(command + std::string(word));
            EXPECT_EQ(after.exitCode, 0) << word;
            EXPECT_EQ(after.out, asked.out) << word;
            EXPECT_EQ(after.err, "") << word;
        }
        const VarnelResult english = RunVarnel(command + " --help", InEnglish);
        EXPECT_EQ(english.exitCode, 0);
        EXPECT_EQ(english.out.rfind("usage: varnel " + command, 0), 0u);
        EXPECT_FALSE(HasCyrillic(english.out)) << english.out;
        EXPECT_EQ(ShapeOf(english.out), ShapeOf(asked.out)) << english.out << asked.out;
    }
}

// A command's help begins with the usage line that its bad usage ends with:
// each name runs its own command, whose words the help describes.
TEST(VarnelHelp, BeginsWithTheUsageLineOfTheCommandsErrors) {
    TempWorkDir dir;
    for (const Command& row : AllCommands()) {
        if (row.run == nullptr)
            continue;
        const std::string command(row.name);
        SCOPED_TRACE(command);
        for (const VarnelRun& how : {VarnelRun{}, InEnglish}) {
            const VarnelResult error = RunVarnel(command + " --loud --loud", how);
            EXPECT_EQ(error.exitCode, 2);
            const std::string help = RunVarnel("help " + command, how).out;
            const std::string usageLine = help.substr(0, help.find('\n'));
            ASSERT_GE(error.err.size(), usageLine.size() + 1);
            EXPECT_EQ(error.err.substr(error.err.size() - usageLine.size() - 1), usageLine + "\n");
        }
    }
}

std::set<std::string> OptionsIn(const std::string& text) {
    static const std::regex option("--[a-z]+");
    std::set<std::string> options;
    for (auto i = std::sregex_iterator(text.begin(), text.end(), option);
         i != std::sregex_iterator(); ++i)
        options.insert(i->str());
    return options;
}

// The usage line names every option that the help's list of options gives,
// the file options of play and show and their flags among them.
TEST(VarnelHelp, TheUsageLineNamesEveryOptionOfItsList) {
    TempWorkDir dir;
    for (const Command& row : AllCommands()) {
        const std::string command(row.name);
        SCOPED_TRACE(command);
        for (const VarnelRun& how : {VarnelRun{}, InEnglish}) {
            const std::vector<std::string> lines = Lines(RunVarnel("help " + command, how).out);
            ASSERT_FALSE(lines.empty());
            const std::set<std::string> inUsage = OptionsIn(lines[0]);
            std::set<std::string> listed;
            for (const std::string& line : lines)
                if (line.rfind("  --", 0) == 0)
                    for (const std::string& option : OptionsIn(line))
                        listed.insert(option);
            for (const std::string& option : listed)
                EXPECT_EQ(inUsage.count(option), 1u) << option << " is not in " << lines[0];
        }
    }
}

// The whole help lists every command, help among them, and says the same in
// both languages; "varnel help" alone is "varnel --help".
TEST(VarnelHelp, TheWholeHelpInBothLanguages) {
    TempWorkDir dir;
    const VarnelResult russian = RunVarnel("--help");
    const VarnelResult english = RunVarnel("--help", InEnglish);
    ASSERT_EQ(russian.exitCode, 0);
    ASSERT_EQ(english.exitCode, 0);
    EXPECT_EQ(RunVarnel("help").out, russian.out);
    EXPECT_EQ(RunVarnel("-h").out, russian.out);
    EXPECT_FALSE(HasCyrillic(english.out));
    EXPECT_EQ(russian.out.rfind("использование: varnel КОМАНДА [АРГУМЕНТЫ]\n", 0), 0u);
    EXPECT_EQ(english.out.rfind("usage: varnel COMMAND [ARGS]\n", 0), 0u);
    const Shape shape = ShapeOf(english.out);
    EXPECT_EQ(ShapeOf(russian.out), shape);
    ASSERT_GE(AllCommands().size(), 9u);
    for (const Command& row : AllCommands())
        EXPECT_EQ(std::count(shape.entries.begin(), shape.entries.end(), row.name), 1) << row.name;
    EXPECT_NE(english.out.find("\n  help [COMMAND]      show this help, or the help of COMMAND"),
              std::string::npos);
    EXPECT_EQ(shape.numbers, (std::vector<std::string>{"0", "1", "2", "217", "130", "143"}));
}

TEST(VarnelHelp, AWordThatIsNoCommandIsBadUsage) {
    TempWorkDir dir;
    for (const char* args : {"help mix", "help --version", "help ''"}) {
        SCOPED_TRACE(args);
        const VarnelResult r = RunVarnel(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.rfind("неизвестная команда «", 0), 0u) << r.err;
    }
}

} // namespace
