// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/FixtureMelodyFiles.h"

#include "tests/support/FixtureFiles.h"

// Builds the contents of the three melody files from formulas, so that tests can work out the
// values they expect. Positions count from 1 and element 0 stays 0. For order 2, position 1 keeps
// 1 and position s holds 66 - s: 2 gives 64 and 64 gives 2.
std::array<std::int32_t, MelodyLength + 1> Order(int number) {
    std::array<std::int32_t, MelodyLength + 1> order{};
    for (int s = 1; s <= MelodyLength; ++s)
        order[s] = number == 1 ? s : (s == 1 ? 1 : MelodyLength + 2 - s);
    return order;
}

std::string OrderLine(int number) {
    std::string line;
    for (int s = 1; s <= MelodyLength; ++s)
        line.append(s > 1 ? " " : "").append(std::to_string(Order(number)[s]));
    return line + "\r\n";
}

// The file names are used as they stand, so the caller must already be in its working folder.
// Source lines end with a line break, while list records begin with one.
void WriteMelodyFiles(const std::function<int(int melody, int position)>& sourceNote) {
    std::string input;
    for (int m = 1; m <= InputMelodyCount; ++m) {
        for (int p = 1; p <= MelodyLength; ++p)
            input.append(" ").append(std::to_string(sourceNote(m, p)));
        input += "\r\n";
    }
    WriteBytes(InputFileName, input);
    WriteBytes(PosledFileName, OrderLine(1) + OrderLine(2));
    WriteBytes(OutputFileName, ListRecord(ListMelody1) + ListRecord(ListMelody2));
}
