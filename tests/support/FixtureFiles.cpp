// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FixtureFiles.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

// Whole-file helpers in binary mode, so line breaks and zero bytes pass unchanged; WriteBytes
// closes the stream before testing it, because buffered bytes may fail to reach the disk only
// then.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    if (!out)
        throw std::runtime_error("cannot write the fixture file " + path);
}

// A stream that did not open is at its end at once, which gives the empty string instead of an
// error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
