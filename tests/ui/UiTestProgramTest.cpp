/*
 * Registers the shared runtime folder check as a test of this program.
 */
#include <gtest/gtest.h>

#include "tests/support/WindowTestProgram.h"

namespace {

TEST(UiTestProgram, QtHasAPrivateRuntimeFolder) {
    ExpectQtHasAPrivateRuntimeFolder();
}

} // namespace
