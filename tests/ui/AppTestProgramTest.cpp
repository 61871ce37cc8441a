// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/support/WindowTestProgram.h"

namespace {

// Runs the support header's check of Qt's runtime folder within this test program's process.
TEST(AppTestProgram, QtHasAPrivateRuntimeFolder) {
    ExpectQtHasAPrivateRuntimeFolder();
}

} // namespace
