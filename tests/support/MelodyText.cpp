// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/MelodyText.h"

// Builds melodies from a formula and renders notes as list-file text; positions count from 1, so
// element 0 stays 0 and ListRecord skips it.
TMelod MelodyOf(const std::function<int(int position)>& note) {
    TMelod melody{};
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] = note(p);
    return melody;
}

TMelod MelodyFrom(int first) {
    return MelodyOf([first](int p) { return first + p - 1; });
}

std::string ListRecord(const TMelod& melody) {
    return ListRecord(std::vector<long long>(melody.begin() + 1, melody.end()));
}

// Padding keeps at least one blank before a note, so neighbours never run together: 7 gets two
// blanks, 12 and 123 get one.
std::string ListRecord(const std::vector<long long>& notes) {
    std::string bytes = "\r\n";
    for (long long note : notes) {
        const std::string digits = std::to_string(note);
        bytes += std::string(digits.size() >= 3 ? 1 : 3 - digits.size(), ' ') + digits;
    }
    return bytes;
}

// Numbers(3, 3) gives "3 4 5"; a count of 0 gives an empty text.
std::string Numbers(int first, int count, const std::string& separator) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? separator : "") + std::to_string(first + i);
    return text;
}
