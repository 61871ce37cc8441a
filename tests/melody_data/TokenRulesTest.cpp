// SPDX-License-Identifier: GPL-3.0-or-later
// How the text-file layer reads integers, tests for the end and skips lines.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "melody_data/EInOutError.h"
#include "melody_data/TextFile.h"
#include "tests/melody_data/ParamNames.h"
#include "tests/support/FixtureFiles.h"
#include "tests/support/TempWorkDir.h"

namespace {

// Reads integers from bytes until `reads` have been made or one fails; the
// failure is reported as nullopt in the last place.
std::vector<std::optional<int>> ReadAll(const std::string& bytes, int reads) {
    TempWorkDir dir;
    WriteBytes("f.txt", bytes);
    TextFile file;
    file.Assign("f.txt");
    // Assign only names the file; Reset opens it for reading, so both come before the first
    // ReadInteger.
    file.Reset();
    std::vector<std::optional<int>> values;
    for (int i = 0; i < reads; ++i) {
        try {
            // At the end of the file ReadInteger returns 0 and does not throw, so asking for more
            // reads than there are numbers adds zeros: "1 2  3" read four times gives 1, 2, 3, 0.
            values.push_back(file.ReadInteger());
        } catch (const EInOutError& error) {
            EXPECT_EQ(error.Code(), 106);
            EXPECT_STREQ(error.what(), "Invalid numeric input");
            values.push_back(std::nullopt);
            // Stopping here keeps a failure in the last place, so the tables say nothing about
            // what a read after a failed one returns.
            break;
        }
    }
    file.Close();
    return values;
}

struct TokenCase {
    const char* name;
    std::string bytes;
    // Its length is also the number of reads made, so a trailing 0 checks a read past the last
    // number, and Fails can only stand last.
    std::vector<std::optional<int>> expected;
};

void PrintTo(const TokenCase& c, std::ostream* os) {
    *os << QuotedBytes(c.bytes) << " reads";
    for (const std::optional<int>& value : c.expected) {
        if (value)
            *os << ' ' << *value;
        else
            *os << " (fails)";
    }
}

// Typed as an optional so that a list in the table can mix it with plain integers, as in {7,
// Fails}.
const std::optional<int> Fails = std::nullopt;

class TokenRules : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenRules, ReadsAsExpected) {
    const TokenCase& c = GetParam();
    EXPECT_EQ(ReadAll(c.bytes, static_cast<int>(c.expected.size())), c.expected);
}

// With "127" after them these make 33 digits. A token is cut after 32 bytes, so the first read
// takes the zeros and "12" and gives 12, and the next read goes on with the "7" left over.
const std::string ThirtyZeros(30, '0');

// Bytes up to the blank separate tokens, except byte 26, which ends the file for good: the reads
// after it give 0 though digits follow. Hexadecimal takes up to eight digits as a 32-bit pattern,
// so $FFFFFFFF is -1, while a decimal outside the int range fails. Some literals are split in two
// because a \x escape takes in every hex digit after it: "\x1A34" would not be byte 26 followed by
// 34.
INSTANTIATE_TEST_SUITE_P(
    Table, TokenRules,
    ::testing::Values(
        TokenCase{"blanks", "1 2  3", {1, 2, 3, 0}},
        TokenCase{"crlf_lines", "1\r\n2\r\n", {1, 2, 0, 0}},
        TokenCase{"cr_only_lines", "1\r2\r3", {1, 2, 3}},
        TokenCase{"control_bytes_separate", std::string("4\x01\t\x0b\x1f") + "5", {4, 5}},
        TokenCase{"nul_separates",
                  std::string("4\0"
                              "5",
                              3),
                  {4, 5}},
        TokenCase{"empty_file", "", {0, 0}}, TokenCase{"only_separators", " \r\n\t ", {0}},
        TokenCase{"byte_order_mark",
                  "\xEF\xBB\xBF"
                  "5",
                  {Fails}},
        TokenCase{"byte_26_ends_file", "1 2\x1A 3 4", {1, 2, 0, 0}},
        TokenCase{"byte_26_ends_token",
                  "12\x1A"
                  "34",
                  {12, 0}},
        TokenCase{"forty_digits", "1234567890123456789012345678901234567890", {Fails}},
        TokenCase{"cut_after_32_bytes", ThirtyZeros + "127", {12, 7, 0}},
        TokenCase{"plus", "+12", {12}}, TokenCase{"leading_zero", "012", {12}},
        TokenCase{"dollar_hex", "$C", {12}}, TokenCase{"zero_x_hex", "0xc", {12}},
        TokenCase{"x_hex_both_cases", "x0C X0c 0XaB", {12, 12, 171}},
        TokenCase{"negative_hex", "-$C +$c", {-12, 12}},
        TokenCase{"hex_pattern", "$FFFFFFFF $80000000 $7fffffff", {-1, INT_MIN, INT_MAX}},
        TokenCase{"nine_hex_digits", "$000000001", {Fails}}, TokenCase{"lone_prefix", "$", {Fails}},
        TokenCase{"lone_zero_x", "0x", {Fails}}, TokenCase{"lone_sign", "-", {Fails}},
        TokenCase{"double_sign", "--1", {Fails}}, TokenCase{"trailing_letter", "7 12a", {7, Fails}},
        TokenCase{"decimal_point", "1.5", {Fails}}, TokenCase{"exponent", "1e3", {Fails}},
        TokenCase{"max", "2147483647", {INT_MAX}}, TokenCase{"max_plus_one", "2147483648", {Fails}},
        TokenCase{"min", "-2147483648", {INT_MIN}},
        TokenCase{"min_minus_one", "-2147483649", {Fails}},
        TokenCase{"minus_zero", "-0 +0", {0, 0}}, TokenCase{"high_byte", "\x80", {Fails}},
        TokenCase{"delete_byte_is_not_a_separator",
                  "1\x7f"
                  "2",
                  {Fails}},
        TokenCase{"hex_prefix_after_zeros", "00x1F", {Fails}}),
    [](const ::testing::TestParamInfo<TokenCase>& info) { return std::string(info.param.name); });

TEST(TokenRules, TokenSpanningBufferRefill) {
    // Tokens that straddle a boundary of the reader's internal buffer (its size
    // is a power of two) still read whole.
    for (std::size_t blanks : {65535u, 262143u, 262142u}) {
        // With 65535 blanks the "1" is the last byte before offset 65536 and "23" comes after it;
        // 262143 does the same at offset 262144, and 262142 splits the token as "12" and "3". Both
        // offsets are multiples of every smaller power of two, so smaller buffers filled whole are
        // split there too.
        std::string bytes(blanks, ' ');
        bytes += "123 45";
        EXPECT_EQ(ReadAll(bytes, 3), (std::vector<std::optional<int>>{123, 45, 0})) << blanks;
    }
}

struct EofCase {
    const char* name;
    std::string bytes;
    int readsBefore;
    bool eof;
};

void PrintTo(const EofCase& c, std::ostream* os) {
    *os << QuotedBytes(c.bytes) << " after " << c.readsBefore << " reads: end "
        << (c.eof ? "true" : "false");
}

class EndOfFile : public ::testing::TestWithParam<EofCase> {};

TEST_P(EndOfFile, Test) {
    const EofCase& c = GetParam();
    TempWorkDir dir;
    WriteBytes("f.txt", c.bytes);
    TextFile file;
    file.Assign("f.txt");
    file.Reset();
    // The values do not matter here; the reads only move the position to where the end is tested.
    for (int i = 0; i < c.readsBefore; ++i)
        file.ReadInteger();
    EXPECT_EQ(file.Eof(), c.eof);
    file.Close();
}

// The end is reached when no byte is left or the next one is byte 26; a trailing blank or line
// break still counts as something left. So a loop that reads "5 " until the end gets 5 and then an
// extra 0, because only the second read takes the blank.
INSTANTIATE_TEST_SUITE_P(Table, EndOfFile,
                         ::testing::Values(EofCase{"empty", "", 0, true},
                                           EofCase{"number_left", "5", 0, false},
                                           EofCase{"after_last_number", "5", 1, true},
                                           EofCase{"blank_left", "5 ", 1, false},
                                           EofCase{"line_break_left", "5\r\n", 1, false},
                                           EofCase{"read_past_trailing_blank", "5 ", 2, true},
                                           EofCase{"byte_26_next",
                                                   "5\x1A"
                                                   "77",
                                                   1, true},
                                           EofCase{"byte_26_first", "\x1A", 0, true}),
                         [](const ::testing::TestParamInfo<EofCase>& info) {
                             return std::string(info.param.name);
                         });

struct LineCase {
    const char* name;
    std::string bytes;
    // 0 when the skip leaves no number to read.
    int afterSkip;
};

void PrintTo(const LineCase& c, std::ostream* os) {
    *os << QuotedBytes(c.bytes) << " then reads " << c.afterSkip;
}

class SkipLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(SkipLine, ThenReads) {
    const LineCase& c = GetParam();
    TempWorkDir dir;
    WriteBytes("f.txt", c.bytes);
    TextFile file;
    file.Assign("f.txt");
    file.Reset();
    file.Readln();
    EXPECT_EQ(file.ReadInteger(), c.afterSkip);
    file.Close();
}

// Only LF ends a line here, with or without a CR before it: in "1\r2\n3" the skip passes the 2 as
// well and the next read gives 3, although a lone CR does separate numbers for ReadInteger. The
// skipped text is not parsed, so junk in it raises no error, and the skip does not go past byte
// 26.
INSTANTIATE_TEST_SUITE_P(
    Table, SkipLine,
    ::testing::Values(LineCase{"crlf", "1 2\r\n3", 3}, LineCase{"lf", "1 2\n3", 3},
                      LineCase{"lone_cr_is_no_line_end", "1\r2\n3", 3},
                      LineCase{"no_line_end", "1 2 3", 0}, LineCase{"empty", "", 0},
                      LineCase{"empty_first_line", "\r\n9", 9},
                      LineCase{"stops_at_byte_26", "1\x1A\n3", 0},
                      LineCase{"junk_on_first_line", "abc def\r\n4", 4}),
    [](const ::testing::TestParamInfo<LineCase>& info) { return std::string(info.param.name); });

TEST(TextFileWriting, FieldOfWidthThree) {
    TempWorkDir dir;
    // Creates the file first, so that Append has one to open.
    WriteBytes("out.txt", "");
    TextFile file;
    file.Assign("out.txt");
    file.Append();
    // The width is a minimum, filled with blanks on the left, and nothing is put between fields:
    // 99 and 999 come out as " 99999", and 12345 keeps all five digits.
    for (int v : {0, 5, -9, 99, 999, -10, 12345})
        file.WriteInteger(v, 3);
    file.Writeln();
    file.Close();
    EXPECT_EQ(ReadBytes("out.txt"), "  0  5 -9 99999-1012345\r\n");
}

TEST(TextFileWriting, AppendsAtTheEnd) {
    TempWorkDir dir;
    // There is no line break at the end, so the result shows that Append adds none and goes on
    // straight after the "c".
    WriteBytes("out.txt", "abc");
    TextFile file;
    file.Assign("out.txt");
    file.Append();
    file.WriteInteger(7, 3);
    file.Close();
    EXPECT_EQ(ReadBytes("out.txt"), "abc  7");
}

} // namespace
