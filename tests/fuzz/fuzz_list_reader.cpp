// Reads back melodies from an arbitrary list file: no crash, no read outside
// the melody, and the count rules hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "EInOutError.h"
#include "FuzzFile.h"
#include "MelodyFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the melody number asked for, from -8 to 247.
    int asked = size > 0 ? static_cast<int>(data[0]) - 8 : 1;
    WriteFuzzFile(OutputFileName, data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.NomerMelOutput = asked;
    int messages = 0;
    try {
        ReadOutputMelod(state, [&](const std::string&) { ++messages; });
    } catch (const EInOutError& error) {
        if (error.Code() != 106 || messages != 0)
            std::abort();
    }
    if (state.FileOut.IsOpen())
        std::abort();
    if (messages > 1 ||
        (messages == 1 && !(state.NomerMelOutput < asked && state.NomerMelOutput >= 0)))
        std::abort();
    if (messages == 0 && state.NomerMelOutput != asked)
        std::abort();
    return 0;
}
