// SPDX-License-Identifier: GPL-3.0-or-later
// Reads back melodies from an arbitrary list file and checks the result, the
// melody number, the message and the error against reading the same file one
// integer at a time, with nothing passed over, for each scanner of plain
// groups; and the whole list read in one pass against reading each of its
// melodies so.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "melody_data/TextFile.h"
#include "tests/fuzz/FuzzFile.h"
#include "tests/melody_data/ReadBackModel.h"

namespace {

void CheckBothScanners(std::int32_t asked,
                       const TextFile::FastForwardSettings* fastForward = nullptr) {
    TMelod before{};
    const ReadBackOutcome expected = ReadIntegerByInteger(asked, before);
    // Both scanners of plain groups, where the processor runs them.
    for (GroupScanner scanner : {GroupScanner::Portable, GroupScanner::Avx2})
        if (CanRunGroupScanner(scanner) &&
            !(ReadWithTheRoutine(asked, before, scanner, fastForward) == expected))
            std::abort();
}

// Plain melodies as they are appended, then blanks, up to `length` bytes.
std::string PlainLead(std::size_t length, std::int32_t& melodies) {
    std::string bytes;
    bytes.reserve(length);
    char field[8];
    melodies = 0;
    while (length - bytes.size() >= 2 + 3 * MelodyLength) {
        bytes += "\r\n";
        for (int p = 1; p <= MelodyLength; ++p) {
            std::snprintf(field, sizeof field, "%3d", 1 + (melodies * 7 + p * 5) % 99);
            bytes += field;
        }
        ++melodies;
    }
    bytes.resize(length, ' ');
    return bytes;
}

// Melody k of the one-pass read is what reading melody k gives, the read
// ends where reading one more gives the count with the message, or the error
// that stops it.
void CheckOnePass() {
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    const ListMelodies all = ReadAllOutputMelodies(state);
    if (state.FileOut.IsOpen())
        std::abort();
    const TMelod before{};
    const auto count = static_cast<std::int32_t>(all.melodies.size());
    for (std::int32_t k = 1; k <= count; ++k) {
        const ReadBackOutcome one = ReadIntegerByInteger(k, before);
        if (one.errorCode != 0 || one.messages != 0 || one.melody != all.melodies[k - 1])
            std::abort();
    }
    const ReadBackOutcome beyond = ReadIntegerByInteger(count + 1, before);
    if (all.error ? beyond.errorCode != all.error->Code()
                  : beyond.errorCode != 0 || beyond.messages != 1 || beyond.nomer != count)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the melody number asked for, from -8 to 247.
    std::int32_t asked = size > 0 ? static_cast<std::int32_t>(data[0]) - 8 : 1;
    const std::uint8_t* body = data + (size > 0 ? 1 : 0);
    const std::size_t bodySize = size > 0 ? size - 1 : 0;
    WriteFuzzFile(OutputFileName, body, bodySize);
    CheckBothScanners(asked);
    CheckOnePass();

    // One input in sixteen is read again after plain melodies that end the
    // first read buffer halfway through it, so that the buffer's edge falls
    // among the input's bytes.
    if (size % 16 == 0) {
        std::int32_t lead = 0;
        std::string bytes = PlainLead(TextFile::ReadBufferSize - bodySize / 2, lead);
        bytes.append(reinterpret_cast<const char*>(body), bodySize);
        WriteFuzzFile(OutputFileName, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                      bytes.size());
        CheckBothScanners(asked > 0 ? asked + lead : asked);
    }

    // Another one in sixteen lies among plain melodies in a list passed over
    // by stretches as small as a page, cut for one to four threads, so that
    // where the stretches meet falls here and there in and around the input.
    if (size % 16 == 8) {
        std::int32_t lead = 0, trail = 0;
        std::string bytes = PlainLead(12288 - bodySize % 8192, lead);
        bytes.append(reinterpret_cast<const char*>(body), bodySize);
        bytes += PlainLead(8192, trail);
        WriteFuzzFile(OutputFileName, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                      bytes.size());
        TextFile::FastForwardSettings settings;
        settings.fromBytes = 0;
        settings.threads = 1 + static_cast<int>(size / 16 % 4);
        settings.lastStretch = 64 + static_cast<std::int64_t>(size / 64 % 8) * 1000;
        for (std::int32_t n : {asked > 0 ? asked + lead : asked, -1})
            CheckBothScanners(n, &settings);
    }
    return 0;
}
