// SPDX-License-Identifier: GPL-3.0-or-later
// Makes varnel's bash completion from its template (data/completion/
// varnel.in) at build time, so that the completion offers the commands of
// the table of commands, the options of the composer's settings, and the
// file options of the table of export formats, each option with the endings
// of its format's files, and the tune files that import reads.
//   varnel_completion TEMPLATE OUTPUT
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/Commands.h"
#include "cli/ExportTargets.h"
#include "workbench/ExportFormats.h"

namespace {

std::string Commands() {
    std::string words;
    for (const Command& command : AllCommands())
        words.append(words.empty() ? "" : " ").append(command.name);
    return words;
}

// "wav", or "'@(mid|midi)'" for several endings, as _filedir takes them.
std::string FilePattern(const std::vector<std::string>& endings) {
    std::string alternatives;
    for (const std::string& ending : endings)
        alternatives.append(alternatives.empty() ? "" : "|").append(ending);
    return endings.size() == 1 ? alternatives : "'@(" + alternatives + ")'";
}

std::string FilePattern(const ExportFormatRow& row) {
    std::istringstream words(row.endings);
    std::vector<std::string> endings;
    for (std::string ending; words >> ending;)
        endings.push_back(ending);
    return FilePattern(endings);
}

std::string ExportFileCases() {
    std::string cases;
    for (const ExportFormatRow& row : ExportFormats())
        cases += std::string("        ") + row.option + ")\n            _varnel_export_files " +
                 FilePattern(row) + "\n            return\n            ;;\n";
    return cases;
}

// The options of play or show, in the order they take them, each format's
// flag after it.
std::string FileOptions(std::span<const ExportKind> kinds) {
    std::string words;
    for (const ExportOption& option : OptionsOf(kinds)) {
        words.append(words.empty() ? "" : " ").append(option.name);
        if (const char* flag = RowOf(option.format).flag; flag != nullptr)
            words.append(" ").append(flag);
    }
    return words;
}

std::string SettingOptions() {
    std::string words;
    for (const std::string& option : ComposerSettingOptions())
        words.append(words.empty() ? "" : " ").append(option);
    return words;
}

void Replace(std::string& text, const std::string& placeholder, const std::string& words) {
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + words.size()))
        text.replace(at, placeholder.size(), words);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: varnel_completion TEMPLATE OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!in) {
        std::cerr << argv[1] << ": cannot be read\n";
        return 1;
    }
    std::string completion = text.str();
    Replace(completion, "@COMMANDS@", Commands());
    Replace(completion, "@SETTING_OPTIONS@", SettingOptions());
    Replace(completion, "@EXPORT_FILE_CASES@\n", ExportFileCases());
    Replace(completion, "@PLAY_FILE_OPTIONS@", FileOptions(PlayWrites));
    Replace(completion, "@SHOW_FILE_OPTIONS@", FileOptions(ShowWrites));
    Replace(completion, "@TUNE_FILES@", FilePattern(TuneFileEndings()));
    std::ofstream out(argv[2], std::ios::binary);
    out << completion;
    out.close();
    if (!out) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
