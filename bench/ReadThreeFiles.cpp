// SPDX-License-Identifier: GPL-3.0-or-later
// The least any program does for "varnel read": start, open the three melody
// files of the current directory, read each whole and say how many bytes they
// held. bench/startup.sh measures varnel's start-up against it.
#include <cstddef>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main() {
    std::size_t bytes = 0;
    for (const char* name : {"Muz72IN.TXT", "Posledovatel.TXT", "Muz72Out.TXT"}) {
        std::ifstream file(name, std::ios::binary);
        if (!file) {
            std::cerr << name << ": cannot be opened\n";
            return 1;
        }
        const std::string text{std::istreambuf_iterator<char>(file), {}};
        bytes += text.size();
    }
    std::cout << bytes << '\n';
    return 0;
}
