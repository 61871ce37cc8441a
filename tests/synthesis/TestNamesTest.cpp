#include <gtest/gtest.h>

#include "TestNames.h"

namespace {

TEST(TestNames, AreWordsAndNamedParameters) {
    ExpectTestNamesAreWordsAndNamedParameters();
}

} // namespace
