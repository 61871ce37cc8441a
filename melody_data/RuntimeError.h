// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// The one-line report of a failed start-up: "Runtime error 217 at XXXXXXXX",
// the address being that of the start-up code, in eight hexadecimal digits.
std::string RuntimeErrorReport();

constexpr int StartUpRuntimeError = 217;
