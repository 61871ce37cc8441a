// Reads back melodies from an arbitrary list file and checks the result, the
// melody number, the message and the error against reading the same file one
// integer at a time, with nothing passed over.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "EInOutError.h"
#include "FuzzFile.h"
#include "MelodyFiles.h"

namespace {

struct Outcome {
    TMelod melody{};
    std::int32_t nomer = 0;
    int messages = 0;
    int errorCode = 0;
    bool operator==(const Outcome&) const = default;
};

Outcome IntegerByInteger(std::int32_t asked) {
    Outcome out;
    out.nomer = asked;
    TextFile file;
    file.Assign(OutputFileName);
    file.Reset();
    try {
        std::int64_t count = 0;
        while (!file.Eof() && count != asked) {
            for (int p = 1; p <= MelodyLength; ++p)
                out.melody[p] = file.ReadInteger();
            ++count;
        }
        if (count < asked) {
            ++out.messages;
            out.nomer = static_cast<std::int32_t>(count);
        }
    } catch (const EInOutError& error) {
        out.errorCode = error.Code();
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte is the melody number asked for, from -8 to 247.
    std::int32_t asked = size > 0 ? static_cast<std::int32_t>(data[0]) - 8 : 1;
    WriteFuzzFile(OutputFileName, data + (size > 0 ? 1 : 0), size > 0 ? size - 1 : 0);

    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.NomerMelOutput = asked;
    Outcome actual;
    try {
        ReadOutputMelod(state, [&](const std::string&) { ++actual.messages; });
    } catch (const EInOutError& error) {
        actual.errorCode = error.Code();
    }
    if (state.FileOut.IsOpen())
        std::abort();
    actual.melody = state.OutputMelod;
    actual.nomer = state.NomerMelOutput;
    if (!(actual == IntegerByInteger(asked)))
        std::abort();
    return 0;
}
