// SPDX-License-Identifier: GPL-3.0-or-later
// The least a C++ program that prints a line costs to start: what
// "varnel --version" is measured against in bench/startup.sh.
#include <iostream>

int main() {
    std::cout << "hello\n";
    return 0;
}
