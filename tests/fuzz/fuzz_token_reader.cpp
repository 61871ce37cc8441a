// SPDX-License-Identifier: GPL-3.0-or-later
// Reads integers, end-of-file tests and line skips from arbitrary bytes and
// checks each result against a plain, obviously correct reading of the rules.
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "melody_data/EInOutError.h"
#include "melody_data/IntegerText.h"
#include "melody_data/TextFile.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

// The rules straight from their description, on a string.
struct ModelReader {
    std::string bytes;
    std::size_t pos = 0;

    explicit ModelReader(std::string b) : bytes(std::move(b)) {
        std::size_t stop = bytes.find('\x1A');
        if (stop != std::string::npos)
            bytes.resize(stop);
    }
    bool Eof() const { return pos >= bytes.size(); }
    std::optional<std::int32_t> Read() {
        while (pos < bytes.size() && static_cast<unsigned char>(bytes[pos]) <= 32)
            ++pos;
        if (pos >= bytes.size())
            return 0;
        std::size_t start = pos;
        while (pos < bytes.size() && pos - start < 32 &&
               static_cast<unsigned char>(bytes[pos]) > 32)
            ++pos;
        return ParseIntegerToken(std::string_view(bytes).substr(start, pos - start));
    }
    void Readln() {
        std::size_t lf = bytes.find('\n', pos);
        pos = lf == std::string::npos ? bytes.size() : lf + 1;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte chooses the operations: bit i set means "skip a line" at step i.
    std::uint8_t plan = size > 0 ? data[0] : 0;
    std::string body(reinterpret_cast<const char*>(data), size);
    WriteFuzzFile("tokens.txt", data, size);

    ModelReader model(body);
    TextFile file;
    file.Assign("tokens.txt");
    file.Reset();
    for (int step = 0; step < 200; ++step) {
        if (file.Eof() != model.Eof())
            std::abort();
        if (plan & (1u << (step % 8))) {
            file.Readln();
            model.Readln();
            continue;
        }
        std::optional<std::int32_t> expected = model.Read();
        try {
            std::int32_t value = file.ReadInteger();
            if (!expected || *expected != value)
                std::abort();
        } catch (const EInOutError& error) {
            if (expected || error.Code() != 106)
                std::abort();
            file.Abandon();
            return 0;
        }
    }
    file.Close();
    return 0;
}
