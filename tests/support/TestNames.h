// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Every test of a test program has a readable name that does not depend on
// the build: each part of "suite/name" a word, and a parameterised test
// named by what it takes, not by its index, with a parameter that prints as
// itself rather than as the bytes it is made of. Every test program carries
// the check (tests/CMakeLists.txt), as the ctest test TestNames.<program>.

// What is wrong with one test's name, or "" when nothing is. `valueParam` is
// gtest's print of the parameter, or null for a test without one.
std::string TestNameFault(const std::string& suite, const std::string& name,
                          const char* valueParam);
