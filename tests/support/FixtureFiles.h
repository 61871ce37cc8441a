// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

// Writes a file of exactly these bytes, replacing what it held; throws when
// the file cannot be written.
void WriteBytes(const std::string& path, const std::string& bytes);

// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
