#include <gtest/gtest.h>

#include "tests/support/TestNames.h"

namespace {

TEST(TestNames, AreWordsAndNamedParameters) {
    ExpectTestNamesAreWordsAndNamedParameters();
}

} // namespace
