// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an arbitrary ABC file; the first byte chooses the tune's number
// (0, the first, for most).
#include <cstdint>
#include <string>

#include "importing/TuneReaders.h"
#include "tests/fuzz/ImporterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const int number = size > 0 && data[0] < 8 ? data[0] : 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        CheckTune(ReadAbcTune(text, number));
    } catch (const ImportRefused&) {
    }
    return 0;
}
