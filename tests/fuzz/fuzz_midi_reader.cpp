// SPDX-License-Identifier: GPL-3.0-or-later
// Reads an arbitrary standard MIDI file.
#include <cstdint>
#include <vector>

#include "importing/TuneReaders.h"
#include "tests/fuzz/ImporterFuzzing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        CheckTune(ReadMidiTune(std::vector<std::uint8_t>(data, data + size)));
    } catch (const ImportRefused&) {
    }
    return 0;
}
