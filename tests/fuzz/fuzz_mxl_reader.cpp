// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an arbitrary .mxl archive from a file, as the program does.
#include <cstdint>

#include "importing/TuneReaders.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/fuzz/ImporterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteFuzzFile("score.mxl", data, size);
    try {
        CheckTune(ReadMxlTune("score.mxl"));
    } catch (const ImportRefused&) {
    }
    return 0;
}
