/*
 * Runs each text of one table through ParseWholeNumber, which takes the whole text or nothing, and
 * ReadLeadingWholeNumber, which takes the number at the start and reports how far it read. A
 * second test tries the strict reading with other integer types at the ends of their ranges.
 */
#include "Platform/core/WholeNumber.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

using namespace std::string_literals;

namespace {

// One text through both readings: what the strict one makes of it, and what
// the lenient one reads (value, bytes read, whether the digits passed the range).
struct NumberCase {
    const char* what;
    std::string text;
    std::optional<std::int32_t> parsed;
    std::int32_t leading;
    // Counts skipped blanks and the sign as well as the digits: six blanks and 12 give 8. It is 0
    // when no digit was found, even after blanks or a sign.
    std::size_t length;
    // When set, the value is the nearer limit of the range, and the length still covers all the
    // digits.
    bool outOfRange;
};

void PrintTo(const NumberCase& c, std::ostream* os) { *os << c.what; }

class WholeNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(WholeNumberTest, BothReadingsTakeWhatTheirRuleAccepts)
{
    const NumberCase& c = GetParam();
    EXPECT_EQ(Platform::ParseWholeNumber(c.text), c.parsed) << c.what;
    const Platform::LeadingWholeNumber read = Platform::ReadLeadingWholeNumber(c.text);
    EXPECT_EQ(read.value, c.leading) << c.what;
    EXPECT_EQ(read.length, c.length) << c.what;
    EXPECT_EQ(read.outOfRange, c.outOfRange) << c.what;
    // Exact() needs digits within the range but not the end of the text: 200px gives 200 here
    // although the strict reading refuses it.
    const bool exact = c.length != 0 && !c.outOfRange;
    EXPECT_EQ(read.Exact(), exact ? std::optional<std::int32_t>(c.leading) : std::nullopt) << c.what;
}

// The smallest value has its own row because its magnitude is one more than INT32_MAX, so it
// cannot be built as a positive number and then negated. In the zero byte row the s suffix applies
// to the joined literal, which gives three bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, WholeNumberTest,
    ::testing::Values(
        NumberCase{"digits", "42", 42, 42, 2, false},
        NumberCase{"zero", "0", 0, 0, 1, false},
        NumberCase{"leading zeros", "007", 7, 7, 3, false},
        NumberCase{"minus", "-5", -5, -5, 2, false},
        NumberCase{"minus zero", "-0", 0, 0, 2, false},
        NumberCase{"plus", "+5", std::nullopt, 5, 2, false},
        NumberCase{"two signs", "--5", std::nullopt, 0, 0, false},
        NumberCase{"sign alone", "-", std::nullopt, 0, 0, false},
        NumberCase{"blank after the sign", "- 5", std::nullopt, 0, 0, false},
        NumberCase{"leading blanks", " \t\n\v\f\r12", std::nullopt, 12, 8, false},
        NumberCase{"trailing blank", "12 ", std::nullopt, 12, 2, false},
        NumberCase{"trailing text", "200px", std::nullopt, 200, 3, false},
        NumberCase{"a second number", "16,18", std::nullopt, 16, 2, false},
        NumberCase{"a fraction", "1.5", std::nullopt, 1, 1, false},
        NumberCase{"hexadecimal", "0x10", std::nullopt, 0, 1, false},
        NumberCase{"empty", "", std::nullopt, 0, 0, false},
        NumberCase{"only blanks", "   ", std::nullopt, 0, 0, false},
        NumberCase{"words", "abc", std::nullopt, 0, 0, false},
        NumberCase{"a zero byte ends it", "7\0"s "8", std::nullopt, 7, 1, false},
        NumberCase{"largest", "2147483647", INT32_MAX, INT32_MAX, 10, false},
        NumberCase{"one past the largest", "2147483648", std::nullopt, INT32_MAX, 10, true},
        NumberCase{"smallest", "-2147483648", INT32_MIN, INT32_MIN, 11, false},
        NumberCase{"one below the smallest", "-2147483649", std::nullopt, INT32_MIN, 11, true},
        NumberCase{"far too many digits", std::string(400, '9') + "x", std::nullopt, INT32_MAX, 400, true},
        NumberCase{"far too many digits below", "-" + std::string(400, '9'), std::nullopt, INT32_MIN, 401, true}));

TEST(WholeNumberTest, TheStrictReadingHoldsToItsTypesRange)
{
    EXPECT_EQ(Platform::ParseWholeNumber<unsigned>("4294967295"), 4294967295u);
    EXPECT_EQ(Platform::ParseWholeNumber<unsigned>("4294967296"), std::nullopt);
    // A negative number must be refused for an unsigned type, not wrapped round to 4294967295.
    EXPECT_EQ(Platform::ParseWholeNumber<unsigned>("-1"), std::nullopt);
    EXPECT_EQ(Platform::ParseWholeNumber<std::uint64_t>("18446744073709551615"), UINT64_MAX);
    EXPECT_EQ(Platform::ParseWholeNumber<std::int64_t>("-9223372036854775809"), std::nullopt);
}

} // namespace
