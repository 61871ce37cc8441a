// SPDX-License-Identifier: GPL-3.0-or-later
// The strict text-to-integer conversion of the number boxes and the command line.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

#include "melody_data/ErrorText.h"
#include "melody_data/IntegerText.h"
#include "tests/melody_data/ParamNames.h"

namespace {

struct ConversionCase {
    std::string text;
    // Empty when the text must be refused, which keeps a refusal apart from any number, zero
    // included.
    std::optional<int> expected;
};

void PrintTo(const ConversionCase& c, std::ostream* os) {
    *os << QuotedBytes(c.text) << " -> ";
    if (c.expected)
        *os << *c.expected;
    else
        *os << "conversion error";
}

class StrictConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(StrictConversion, ConvertsOrFailsWithTheText) {
    const ConversionCase& c = GetParam();
    // Asks whether a number is expected, not whether it is nonzero.
    if (c.expected) {
        EXPECT_EQ(StrToInt(c.text), *c.expected) << "text: [" << c.text << "]";
        return;
    }
    try {
        StrToInt(c.text);
        // Reached only if the call returned instead of throwing. An exception of another type is
        // not caught below and fails the test too.
        ADD_FAILURE() << "converted [" << c.text << "]";
    } catch (const EConvertError& error) {
        // The message repeats the text unchanged, blanks included, between doubled apostrophes:
        // "12 " gives ''12 '' is not a valid integer value.
        EXPECT_EQ(std::string(error.what()), "''" + c.text + "'' is not a valid integer value");
    }
}

// Leading blanks pass, but a leading tab or a trailing blank does not. A sign comes before the
// hexadecimal prefix, so "  -$10" is -16. 2147483647 converts and 2147483648, one more, is refused
// rather than wrapped.
INSTANTIATE_TEST_SUITE_P(
    Table, StrictConversion,
    ::testing::Values(
        ConversionCase{"1", 1}, ConversionCase{"  42", 42}, ConversionCase{"-7", -7},
        ConversionCase{"+7", 7}, ConversionCase{"007", 7}, ConversionCase{"$1f", 31},
        ConversionCase{"0x10", 16}, ConversionCase{"x10", 16}, ConversionCase{"  -$10", -16},
        ConversionCase{"2147483647", INT_MAX}, ConversionCase{"-2147483648", INT_MIN},
        ConversionCase{"", std::nullopt}, ConversionCase{"   ", std::nullopt},
        ConversionCase{"12 ", std::nullopt}, ConversionCase{"1 2", std::nullopt},
        ConversionCase{"\t5", std::nullopt}, ConversionCase{"abc", std::nullopt},
        ConversionCase{"12345678901", std::nullopt}, ConversionCase{"2147483648", std::nullopt},
        ConversionCase{"- 5", std::nullopt}, ConversionCase{"$123456789", std::nullopt},
        ConversionCase{"0x", std::nullopt}),
    [](const ::testing::TestParamInfo<ConversionCase>& info) {
        // Without the parentheses, + would bind before ?: and every converting case would get the
        // same name, "converts_".
        return (info.param.expected ? "converts_" : "refuses_") + ReadableName(info.param.text);
    });

// The last character decides, by its code compared with that of the full stop (0x2E): ")" (0x29)
// and "-" (0x2D) add nothing, while "/" (0x2F) does.
TEST(ErrorText, FullStopOnlyAfterCharactersBeyondIt) {
    EXPECT_EQ(WithFullStop("The specified file was not found"),
              "The specified file was not found.");
    EXPECT_EQ(WithFullStop("I/O error 11"), "I/O error 11.");
    EXPECT_EQ(WithFullStop("'''' is not a valid integer value"),
              "'''' is not a valid integer value.");
    EXPECT_EQ(WithFullStop("done."), "done.");
    EXPECT_EQ(WithFullStop("(see above)"), "(see above)");
    EXPECT_EQ(WithFullStop("trailing "), "trailing ");
    EXPECT_EQ(WithFullStop("a-"), "a-");
    EXPECT_EQ(WithFullStop("путь/"), "путь/.");
    // Cyrillic letters lie beyond the full stop too, though their UTF-8 bytes are negative as
    // signed chars.
    EXPECT_EQ(WithFullStop("ошибка"), "ошибка.");
    // Empty text has no last character to judge and stays empty.
    EXPECT_EQ(WithFullStop(""), "");
}

} // namespace
