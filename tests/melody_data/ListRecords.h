#pragma once

#include <string>

#include "MuzTypeUnit.h"

// Melodies to append and the exact bytes an append gives them.

// The melody first, first + 1, ..., first + 63.
inline TMelod MelodyFrom(int first) {
    TMelod melody{};
    for (int p = 1; p <= MelodyLength; ++p)
        melody[p] = first + p - 1;
    return melody;
}

// The list file's bytes for one melody as it is appended.
inline std::string ListRecord(const TMelod& melody) {
    std::string bytes = "\r\n";
    for (int p = 1; p <= MelodyLength; ++p) {
        std::string digits = std::to_string(melody[p]);
        bytes += std::string(digits.size() >= 3 ? 1 : 3 - digits.size(), ' ') + digits;
    }
    return bytes;
}
