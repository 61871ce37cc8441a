// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <functional>
#include <string>

#include "melody_data/EInOutError.h"

// What a call of a file routine came to, as one line a test can compare:
// "done", or "error CODE 'MESSAGE' on FILE", with ", held by another
// instance" when the error says so.
inline std::string OutcomeOf(const std::function<void()>& routine) {
    try {
        routine();
        return "done";
    } catch (const EInOutError& error) {
        std::string text = "error " + std::to_string(error.Code()) + " '" + error.what() + "' on " +
                           (error.FileName().empty() ? "no file" : error.FileName());
        if (error.HeldByAnotherInstance())
            text += ", held by another instance";
        return text;
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    }
}

inline std::string ExpectedError(int code, const std::string& file, bool held = false) {
    std::string message =
        code == 106 ? "Invalid numeric input" : "I/O error " + std::to_string(code);
    return "error " + std::to_string(code) + " '" + message + "' on " + file +
           (held ? ", held by another instance" : "");
}
