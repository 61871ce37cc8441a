// Reads back melodies from an arbitrary list file and checks the result, the
// melody number, the message and the error against reading the same file one
// integer at a time, with nothing passed over, for each scanner of plain groups.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzFile.h"
#include "ReadBackModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the melody number asked for, from -8 to 247.
    std::int32_t asked = size > 0 ? static_cast<std::int32_t>(data[0]) - 8 : 1;
    WriteFuzzFile(OutputFileName, data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    TMelod before{};
    const ReadBackOutcome expected = ReadIntegerByInteger(asked, before);
    // Both scanners of plain groups, where the processor runs them.
    for (GroupScanner scanner : {GroupScanner::Portable, GroupScanner::Avx2})
        if (CanRunGroupScanner(scanner) &&
            !(ReadWithTheRoutine(asked, before, scanner) == expected))
            std::abort();
    return 0;
}
