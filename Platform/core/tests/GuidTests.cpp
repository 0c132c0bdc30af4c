/*
 * Checks making, formatting and parsing GUIDs. One fixed sample is written in each of the three
 * formats and read back from several spellings, while a table of malformed texts must each give an
 * empty optional. New GUIDs are tested for their version and variant digits, for being different,
 * and for surviving a round trip through each format.
 */
#include "Platform/core/Guid.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace {

// The first three fields are numbers and print as the first three groups. The eight bytes print in
// order: a1 65 as the fourth group, the other six as the last.
const GUID kSample{0x0f8fad5b, 0xd9cb, 0x469f, {0xa1, 0x65, 0x70, 0x86, 0x77, 0x28, 0x95, 0x0e}};

TEST(GuidTest, NewGuidIsVersion4AndDiffersEachTime)
{
    // The third group must start with 4, the version for random GUIDs, and the fourth with 8, 9, a
    // or b, which are the digits whose top two bits are 10. The pattern also asks for lower case.
    const std::regex v4("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        const std::string text = Platform::FormatGuid(Platform::NewGuid());
        EXPECT_TRUE(std::regex_match(text, v4)) << text;
        seen.insert(text);
    }
    // The set drops duplicates, so it reaches 64 only if no two of the 64 texts are the same.
    EXPECT_EQ(seen.size(), 64u);
}

struct FormatCase {
    Platform::GuidFormat format;
    const char* text;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }

class FormatGuidTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatGuidTest, WritesEachForm)
{
    EXPECT_EQ(Platform::FormatGuid(kSample, GetParam().format), GetParam().text);
}

// Braced keeps the lower-case digits; BracedUpper differs from it only in the case of the letters.
INSTANTIATE_TEST_SUITE_P(
    Table, FormatGuidTest,
    ::testing::Values(FormatCase{Platform::GuidFormat::Plain, "0f8fad5b-d9cb-469f-a165-70867728950e"},
                      FormatCase{Platform::GuidFormat::Braced, "{0f8fad5b-d9cb-469f-a165-70867728950e}"},
                      FormatCase{Platform::GuidFormat::BracedUpper, "{0F8FAD5B-D9CB-469F-A165-70867728950E}"}));

// The accepted spellings: with or without a pair of braces, and with letters in either case or
// mixed.
class ParseGoodGuidTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseGoodGuidTest, ReadsEveryForm)
{
    const auto parsed = Platform::ParseGuid(GetParam());
    // Ends the test for this text if nothing was parsed, since the next line dereferences the
    // result.
    ASSERT_TRUE(parsed.has_value()) << GetParam();
    EXPECT_EQ(*parsed, kSample);
}

INSTANTIATE_TEST_SUITE_P(Table, ParseGoodGuidTest,
                         ::testing::Values("0f8fad5b-d9cb-469f-a165-70867728950e",
                                           "{0f8fad5b-d9cb-469f-a165-70867728950e}",
                                           "{0F8FAD5B-D9CB-469F-A165-70867728950E}",
                                           "0F8fAd5B-d9CB-469F-a165-70867728950E"));

class ParseBadGuidTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseBadGuidTest, Refuses)
{
    EXPECT_FALSE(Platform::ParseGuid(GetParam()).has_value()) << GetParam();
}

// Several rows keep the right length of 36 and break one other rule: a hyphen moved by one place,
// a plus sign for a hyphen, the letter g, and a leading blank, which common number readers would
// skip. The others have a single brace, round brackets, or one digit too few or too many.
INSTANTIATE_TEST_SUITE_P(Table, ParseBadGuidTest,
                         ::testing::Values("",
                                           "{0f8fad5b-d9cb-469f-a165-70867728950e",
                                           "0f8fad5b-d9cb-469f-a165-70867728950e}",
                                           "(0f8fad5b-d9cb-469f-a165-70867728950e)",
                                           "0f8fad5b-d9cb-469f-a165-70867728950",
                                           "0f8fad5b-d9cb-469f-a165-70867728950e0",
                                           "0f8fad5bd-9cb-469f-a165-70867728950e",
                                           "0f8fad5b-d9cb-469f-a165+70867728950e",
                                           "0f8fad5g-d9cb-469f-a165-70867728950e",
                                           " f8fad5b-d9cb-469f-a165-70867728950e"));

TEST(GuidTest, FormattedGuidParsesBack)
{
    const GUID guid = Platform::NewGuid();
    for (auto format : {Platform::GuidFormat::Plain, Platform::GuidFormat::Braced, Platform::GuidFormat::BracedUpper}) {
        // The optional is compared directly with the GUID, so a failed parse counts as unequal and
        // needs no check of its own.
        EXPECT_EQ(Platform::ParseGuid(Platform::FormatGuid(guid, format)), guid);
    }
}

} // namespace
