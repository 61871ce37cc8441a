// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/support/TestNames.h"

namespace {

TEST(TestNames, AreWordsAndNamedParameters) {
    ExpectTestNamesAreWordsAndNamedParameters();
}

} // namespace
