#include "StartedState.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

std::string MakeTempFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/varnel-sound-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void StartUpIn(MelodyState& state, const std::string& sourceText) {
    const std::string folder = MakeTempFolder();
    std::ofstream(folder + "/" + InputFileName, std::ios::binary) << sourceText;
    char previous[4096];
    if (getcwd(previous, sizeof previous) == nullptr || chdir(folder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder);
    StartUp(state);
    if (chdir(previous) != 0)
        throw std::runtime_error("cannot go back");
}
