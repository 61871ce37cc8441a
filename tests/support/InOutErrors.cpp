// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/InOutErrors.h"

// Turns a thrown EInOutError into a value, which ThrowsInOutError then checks against a code and
// an optional message; other exception types pass through to the caller.
std::optional<EInOutError> InOutErrorOf(const std::function<void()>& routine) {
    try {
        routine();
    } catch (const EInOutError& error) {
        return error;
    }
    return std::nullopt;
}

// The checks go from error to code to message and stop at the first mismatch, so the failure text
// names what differed. Without a message, the code alone decides.
testing::AssertionResult ThrowsInOutError(const std::function<void()>& routine, int code,
                                          const std::optional<std::string>& message) {
    const std::optional<EInOutError> error = InOutErrorOf(routine);
    if (!error)
        return testing::AssertionFailure() << "no error";
    if (error->Code() != code)
        return testing::AssertionFailure()
               << "error " << error->Code() << " '" << error->what() << "', not " << code;
    if (message && error->what() != *message)
        return testing::AssertionFailure()
               << "error " << code << " says '" << error->what() << "', not '" << *message << "'";
    return testing::AssertionSuccess();
}
