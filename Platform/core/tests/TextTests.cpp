/*
 * Checks the Platform text helpers against tables of inputs and expected results: UTF-8 to UTF-16
 * and back, cutting UTF-16 to a length, comparing without regard to case, searching by code unit
 * and ASCII case changes. Each case struct feeds one parameterised test, and its PrintTo supplies
 * the label a failure shows. Non-ASCII text in the literals is spelled with escapes, so the
 * results do not hang on the encoding of the source file.
 */
#include "Platform/core/Text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

using namespace std::string_literals;
using namespace std::string_view_literals;

namespace {

// Test names stay printable: other bytes are shown as \xNN.
std::string Escaped(std::string_view text)
{
    std::string out;
    // The loop variable is unsigned because plain char may be signed: 0xC3 would then be widened
    // to FFFFFFC3 instead of printing as C3.
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out.push_back(static_cast<char>(c));
        } else {
            // Room for the backslash, the x, two digits and the terminating NUL.
            char hex[5];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

struct Utf8Case {
    const char* what;
    // A std::string and not a char pointer, so that the embedded NUL case keeps all three of its
    // bytes.
    std::string utf8;
    std::u16string utf16;
};

// GoogleTest finds this overload by argument-dependent lookup; without it the parameter would be
// printed as a dump of its bytes.
void PrintTo(const Utf8Case& c, std::ostream* os) { *os << c.what; }

class Utf8ToUtf16Test : public ::testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8ToUtf16Test, ConvertsAndReplacesBadInput)
{
    EXPECT_EQ(Platform::Utf8ToUtf16(GetParam().utf8), GetParam().utf16) << GetParam().what;
}

// A sequence that starts well but is cut short gives one U+FFFD for all its bytes, as E2 82 does.
// Where the second byte is already impossible, as 80 after E0, the lead gives one and each byte
// after it another, hence three for E0 80 AF. The pair is worked out from U+1F600: less 0x10000
// that is 0xF600, whose top ten bits (0x3D) are added to D800 and low ten bits (0x200) to DC00.
INSTANTIATE_TEST_SUITE_P(
    Table, Utf8ToUtf16Test,
    ::testing::Values(
        Utf8Case{"ascii", "abc", u"abc"},
        Utf8Case{"embedded NUL", "a\0b"s, u"a\0b"s},
        Utf8Case{"two bytes", "\xC3\xA9", u"\u00E9"},
        Utf8Case{"three bytes", "\xE2\x82\xAC", u"\u20AC"},
        Utf8Case{"four bytes to a pair", "\xF0\x9F\x98\x80", u"\xD83D\xDE00"},
        Utf8Case{"cut at the end", "ab\xE2\x82", u"ab\uFFFD"},
        Utf8Case{"cut in the middle", "a\xF0\x9F\x98z", u"a\uFFFDz"},
        Utf8Case{"lead byte alone at the end", "a\xC3", u"a\uFFFD"},
        Utf8Case{"stray continuation", "a\x80z", u"a\uFFFDz"},
        Utf8Case{"overlong two-byte NUL", "\xC0\x80", u"\uFFFD\uFFFD"},
        Utf8Case{"overlong three-byte slash", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"overlong four-byte", "\xF0\x80\x80\xAF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        Utf8Case{"bytes never used", "\xFE\xFF", u"\uFFFD\uFFFD"},
        Utf8Case{"highest code point", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"}));

struct Utf16Case {
    const char* what;
    std::u16string utf16;
    std::string utf8;
};

void PrintTo(const Utf16Case& c, std::ostream* os) { *os << c.what; }

class Utf16ToUtf8Test : public ::testing::TestWithParam<Utf16Case> {};

TEST_P(Utf16ToUtf8Test, ConvertsAndReplacesLoneSurrogates)
{
    EXPECT_EQ(Platform::Utf16ToUtf8(GetParam().utf16), GetParam().utf8) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Utf16ToUtf8Test,
    ::testing::Values(
        Utf16Case{"ascii", u"abc", "abc"},
        Utf16Case{"Latin-1", u"\u00C4rger", "\xC3\x84rger"},
        Utf16Case{"pair", u"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
        Utf16Case{"lone high at the end", u"a\xD83D", "a\xEF\xBF\xBD"},
        Utf16Case{"lone high before a letter", u"\xD83Dz", "\xEF\xBF\xBDz"},
        Utf16Case{"lone low", u"a\xDE00z", "a\xEF\xBF\xBDz"},
        Utf16Case{"pair in the wrong order", u"\xDE00\xD83D", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        Utf16Case{"embedded NUL", u"a\0b"s, "a\0b"s}));

TEST(TextTest, WellFormedTextSurvivesTheRoundTrip)
{
    // The literal is split before the e because a \x escape takes in every hex digit that follows
    // it.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC \xF0\x9F\x98\x80 \xE4\xB8\xAD";
    EXPECT_EQ(Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(text)), text);
}

struct TruncateCase {
    const char* what;
    std::u16string text;
    std::size_t maxUnits;
    std::u16string kept;
};

void PrintTo(const TruncateCase& c, std::ostream* os) { *os << c.what; }

class TruncateUtf16Test : public ::testing::TestWithParam<TruncateCase> {};

TEST_P(TruncateUtf16Test, CutsWithoutSplittingAPair)
{
    const auto& c = GetParam();
    // The result is a view into c.text, which lives as long as the test parameter, so it can still
    // be read below.
    const std::u16string_view kept = Platform::TruncateUtf16(c.text, c.maxUnits);
    EXPECT_EQ(std::u16string(kept), c.kept);
    // Comparing addresses also covers the empty results: even then the view must start where the
    // text does.
    EXPECT_EQ(kept.data(), c.text.data()) << "not a prefix of the text";
}

// With a, D83D, DE00, b and a limit of 2, the cut would fall between the halves, so one unit is
// kept; a limit of 3 leaves the pair whole. A lone half at the cut has no partner to lose and
// stays.
INSTANTIATE_TEST_SUITE_P(
    Table, TruncateUtf16Test,
    ::testing::Values(
        TruncateCase{"fits", u"abc", 5, u"abc"},
        TruncateCase{"exactly fits", u"abc", 3, u"abc"},
        TruncateCase{"cut", u"abcdef", 4, u"abcd"},
        TruncateCase{"nothing kept", u"abc", 0, u""},
        TruncateCase{"empty", u"", 0, u""},
        TruncateCase{"cut inside a pair drops its high half", u"a\xD83D\xDE00" u"b", 2, u"a"},
        TruncateCase{"cut after a pair keeps it", u"a\xD83D\xDE00" u"b", 3, u"a\xD83D\xDE00"},
        TruncateCase{"only a pair, cut inside", u"\xD83D\xDE00", 1, u""},
        TruncateCase{"fitting pair at the end", u"a\xD83D\xDE00", 3, u"a\xD83D\xDE00"},
        TruncateCase{"lone high before a letter is one unit", u"a\xD83Dz", 2, u"a\xD83D"},
        TruncateCase{"lone low at the cut", u"a\xDE00z", 2, u"a\xDE00"}));

TEST(TextTest, UnitsAtCountsAPairAsTwoAndAnythingElseAsOne)
{
    const std::u16string text = u"a\xD83D\xDE00\xD83Dz\xDE00\xD83D";
    // Index 1 starts a pair and gives 2, while index 2 lies inside that pair and gives 1. Index 6
    // is a high half with nothing after it, so it counts as 1.
    const std::size_t expected[] = {1, 2, 1, 1, 1, 1, 1};
    // Ends the test here on a mismatch, before the loop could index past the end of expected.
    ASSERT_EQ(text.size(), std::size(expected));
    for (std::size_t i = 0; i < text.size(); ++i) {
        EXPECT_EQ(Platform::Utf16UnitsAt(text, i), expected[i]) << "at " << i;
    }
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;
};

// Some of these strings are not valid UTF-8, so they are escaped before they reach the test's
// output.
void PrintTo(const CompareCase& c, std::ostream* os) { *os << Escaped(c.a) << " vs " << Escaped(c.b); }

class CompareIgnoreCaseTest : public ::testing::TestWithParam<CompareCase> {};

TEST_P(CompareIgnoreCaseTest, FoldsAsciiAndLatin1)
{
    const auto& c = GetParam();
    const int result = Platform::CompareIgnoreCase(c.a, c.b);
    // Reduces the result to -1, 0 or 1, because the test relies on its sign and not on its size.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << c.a << " vs " << c.b;
    EXPECT_EQ(Platform::EqualsIgnoreCase(c.a, c.b), c.sign == 0) << c.a << " vs " << c.b;
    // Swapping the operands must swap the sign; an ordering without that would be useless for
    // sorting.
    const int reverse = Platform::CompareIgnoreCase(c.b, c.a);
    EXPECT_EQ((reverse > 0) - (reverse < 0), -c.sign) << c.b << " vs " << c.a;
}

// Case pairs in Latin-1 lie 0x20 apart, C0 and E0 for instance; D7 and F7 have the same distance
// but are no pair. In a_ against aB, 5F is below 62 (b) but above 42 (B), so the row tells folding
// to lower case from folding to upper case.
INSTANTIATE_TEST_SUITE_P(
    Table, CompareIgnoreCaseTest,
    ::testing::Values(
        CompareCase{"", "", 0},
        CompareCase{"OLED", "oled", 0},
        CompareCase{"LumiraLOG", "lumiralog", 0},
        CompareCase{"\xC3\x84rger", "\xC3\xA4RGER", 0},          // Ärger / äRGER
        CompareCase{"\xC3\x80\xC3\x9E", "\xC3\xA0\xC3\xBE", 0},  // ÀÞ / àþ
        CompareCase{"\xC3\x97", "\xC3\xB7", -1},                  // × is not a capital of ÷
        CompareCase{"a", "B", -1},
        CompareCase{"a_", "aB", -1},                              // folds to lower case
        CompareCase{"ab", "abc", -1},
        CompareCase{"z", "\xC3\xA9", -1},                         // by code point, not by byte sign
        CompareCase{"\xFF", "\xFF", 0},
        CompareCase{"\xFE", "\xFF", -1},
        CompareCase{"\xEF\xBF\xBD", "\xFF", -1}));                // U+FFFD itself is not a bad byte

struct ContainsCase {
    std::u16string haystack;
    std::u16string needle;
    bool contained;
};

void PrintTo(const ContainsCase& c, std::ostream* os)
{
    *os << Escaped(Platform::Utf16ToUtf8(c.needle)) << " in " << Escaped(Platform::Utf16ToUtf8(c.haystack));
}

class ContainsOrdinalTest : public ::testing::TestWithParam<ContainsCase> {};

TEST_P(ContainsOrdinalTest, SearchesCodeUnits)
{
    EXPECT_EQ(Platform::ContainsOrdinal(GetParam().haystack, GetParam().needle), GetParam().contained);
}

// An empty needle counts as found, even in an empty haystack. The last row finds the low half of a
// pair by itself, since character boundaries play no part in the search.
INSTANTIATE_TEST_SUITE_P(
    Table, ContainsOrdinalTest,
    ::testing::Values(
        ContainsCase{u"", u"", true},
        ContainsCase{u"Display", u"", true},
        ContainsCase{u"", u"D", false},
        ContainsCase{u"Lumira Display", u"Display", true},
        ContainsCase{u"Lumira Display", u"display", false},
        ContainsCase{u"Dis", u"Display", false},
        ContainsCase{u"a\xD83D\xDE00", u"\xDE00", true}));

TEST(TextTest, AsciiCaseChangesLeaveOtherBytesAlone)
{
    // C3 84 and C3 A4 are the capital and small form of one letter, so a change here would show
    // case mapping beyond ASCII.
    EXPECT_EQ(Platform::ToLowerAscii("AbZ-\xC3\x84"), "abz-\xC3\x84");
    EXPECT_EQ(Platform::ToUpperAscii("aBz-\xC3\xA4"), "ABZ-\xC3\xA4");
}

} // namespace
