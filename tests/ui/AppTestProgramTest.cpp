/*
 * Runs two shared checks as tests of this program: its runtime folder and its test names.
 */
#include <gtest/gtest.h>

#include "TestNames.h"
#include "WindowTestProgram.h"

namespace {

TEST(AppTestProgram, QtHasAPrivateRuntimeFolder) {
    ExpectQtHasAPrivateRuntimeFolder();
}

TEST(AppTestProgram, TestNamesAreWordsAndNamedParameters) {
    ExpectTestNamesAreWordsAndNamedParameters();
}

} // namespace
