// Long lists: reading back any melody gives exactly what reading the list
// integer by integer gives, whatever the layout of the file.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "EInOutError.h"
#include "MelodyFiles.h"
#include "TempDir.h"

namespace {

struct Outcome {
    TMelod melody{};
    std::int32_t nomer = 0;
    int messages = 0;
    std::optional<int> errorCode;
    bool operator==(const Outcome&) const = default;
};

// The routine's steps done one integer at a time, with nothing passed over.
Outcome ReadTokenByToken(std::int32_t asked, const TMelod& before) {
    Outcome out;
    out.melody = before;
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
    file.Abandon();
    return out;
}

Outcome ReadWithTheRoutine(std::int32_t asked, const TMelod& before) {
    MelodyState state;
    state.FileOut.Assign(OutputFileName);
    state.OutputMelod = before;
    state.NomerMelOutput = asked;
    Outcome out;
    try {
        ReadOutputMelod(state, [&](const std::string&) { ++out.messages; });
    } catch (const EInOutError& error) {
        out.errorCode = error.Code();
    }
    out.melody = state.OutputMelod;
    out.nomer = state.NomerMelOutput;
    EXPECT_FALSE(state.FileOut.IsOpen());
    return out;
}

// A list as appended, with the given oddities sprinkled in at random.
std::string MakeList(std::mt19937& random, int melodies, double oddRate) {
    static const std::vector<std::string> odd = {
        "-5",          "+7",         "$1F",
        "0x10",        "0000000012", "00000000000000000000000000000000009",
        "1234567890",  "\r",         "\t",
        "\x1A",        "12a",        "999999999",
        "-2147483648", "\r\n\r\n"};
    std::uniform_real_distribution<double> chance(0, 1);
    std::uniform_int_distribution<int> note(1, 100), pick(0, static_cast<int>(odd.size()) - 1);
    std::string bytes;
    for (int k = 0; k < melodies; ++k) {
        bytes += "\r\n";
        for (int p = 0; p < MelodyLength; ++p) {
            if (chance(random) < oddRate) {
                bytes += ' ' + odd[pick(random)];
                continue;
            }
            std::string digits = std::to_string(note(random));
            bytes += std::string(digits.size() >= 3 ? 1 : 3 - digits.size(), ' ') + digits;
        }
    }
    if (chance(random) < 0.5)
        bytes += "\r\n";
    return bytes;
}

TEST(LongList, ReadsExactlyAsIntegerByInteger) {
    TempWorkDir dir;
    std::mt19937 random(20261222);
    TMelod before{};
    before.fill(-1);
    const double rates[] = {0.0, 0.0, 0.00002, 0.0002, 0.002};
    for (int round = 0; round < 40; ++round) {
        int melodies = 1 + static_cast<int>(random() % 1500);
        WriteBytes(OutputFileName, MakeList(random, melodies, rates[round % 5]));
        std::uniform_int_distribution<int> asked(-2, melodies + 3);
        for (int n : {asked(random), asked(random), melodies, melodies + 1, 1, -1}) {
            Outcome expected = ReadTokenByToken(n, before);
            Outcome actual = ReadWithTheRoutine(n, before);
            ASSERT_EQ(actual, expected)
                << "round " << round << ", melody " << n << " of " << melodies;
        }
    }
}

} // namespace
