#include <gtest/gtest.h>

#include "WindowTestProgram.h"

namespace {

TEST(UiTestProgram, QtHasAPrivateRuntimeFolder) {
    ExpectQtHasAPrivateRuntimeFolder();
}

} // namespace
