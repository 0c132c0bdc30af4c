/*
 * Checks ScanNumbers, which reads numbers from a text by a scanf-like format, against a table of
 * expected results. Each row is run twice: once through ScanNumbers and once through the C
 * library's sscanf, so the table itself is proved to describe the library's behaviour. Values are
 * compared as 32-bit patterns, which lets signed and unsigned conversions share one list. A
 * separate test covers formats on which the two differ.
 */
#include "Platform/core/ScanNumbers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// One text scanned with one format: the 32 bits of each conversion stored.
struct ScanCase {
    const char* what;
    const char* format;
    // A std::string, so that a row can hold a zero byte in the middle.
    std::string text;
    std::vector<std::uint32_t> stored;
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.what; }

// Gives the two's complement pattern of a signed value: -20 becomes 4294967276.
std::uint32_t Bits(std::int32_t value) { return static_cast<std::uint32_t>(value); }

class ScanNumbersTest : public ::testing::TestWithParam<ScanCase> {};

TEST_P(ScanNumbersTest, StoresWhatTheFormatMatchesUpToTheFirstMismatch)
{
    const ScanCase& c = GetParam();
    const Platform::ScannedNumbers scanned = Platform::ScanNumbers(c.text, c.format);
    EXPECT_EQ(scanned.stored, c.stored) << c.what;
    // Goes through four places whatever the row stores, because reading a place that was not
    // filled has to give 0.
    for (std::size_t i = 0; i < 4; ++i) {
        const std::uint32_t expected = i < c.stored.size() ? c.stored[i] : 0;
        EXPECT_EQ(scanned.Unsigned(i), expected) << c.what << " " << i;
        EXPECT_EQ(scanned.Signed(i), static_cast<std::int32_t>(expected)) << c.what << " " << i;
    }
}

// The library itself reads every row the same way (the text ends at its first zero byte for it).
TEST_P(ScanNumbersTest, TheCLibraryScansTheSame)
{
    const ScanCase& c = GetParam();
    std::uint32_t fields[4] = {};
    // Four targets are passed for each row; sscanf ignores those its format does not use.
    const int count = std::sscanf(c.text.c_str(), c.format, &fields[0], &fields[1], &fields[2], &fields[3]);
    // For a text that is empty or only blanks sscanf returns EOF, a negative number, which counts
    // here as nothing stored.
    ASSERT_EQ(std::max(count, 0), static_cast<int>(c.stored.size())) << c.what;
    for (std::size_t i = 0; i < c.stored.size(); ++i) {
        EXPECT_EQ(fields[i], c.stored[i]) << c.what << " " << i;
    }
}

// A conversion skips blanks before its number but a comma in the format does not, so "320 ,240"
// stops after 320. Large numbers are first held to 64 bits and then cut to the low 32: 99999999999
// less 23 times 4294967296 leaves 1215752191. Past the signed 64-bit limits the value sticks at
// the limit, whose low half is 0xFFFFFFFF at the top and 0 at the bottom. For %u a minus sign
// negates the value, so -18446744073709551615 becomes 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ScanNumbersTest,
    ::testing::Values(
        ScanCase{"all four", "%d,%d,%u,%u", "10,-20,30,40", {10, Bits(-20), 30, 40}},
        ScanCase{"blanks before each number", "%d,%d,%u,%u", " 10,\t-20,\n30, 40", {10, Bits(-20), 30, 40}},
        ScanCase{"a blank before the comma stops", "%u,%u", "320 ,240", {320}},
        ScanCase{"text after a number stops", "%d,%d,%u,%u", " 60px, 70", {60}},
        ScanCase{"no digits first", "%d,%d,%u,%u", "x,80", {}},
        ScanCase{"a sign alone", "%d,%d", "-,5", {}},
        ScanCase{"a blank after the sign", "%d,%d", "- 5,1", {}},
        ScanCase{"two signs", "%d,%d", "--5,1", {}},
        ScanCase{"plus signs", "%d,%u", "+5,+6", {5, 6}},
        ScanCase{"unsigned wraps a negative number", "%u,%u", "-5,-1", {4294967291u, 4294967295u}},
        ScanCase{"empty", "%d,%d,%d,%d", "", {}},
        ScanCase{"only blanks", "%d,%d,%d,%d", " \t ", {}},
        ScanCase{"a comma at the end", "%d,%d", "5,", {5}},
        ScanCase{"two commas", "%d,%d,%d", "5,,6", {5}},
        ScanCase{"more numbers than the format", "%d,%d,%d,%d", "1,2,3,4,5", {1, 2, 3, 4}},
        ScanCase{"hexadecimal reads its zero", "%d,%d", "0x10,1", {0}},
        ScanCase{"leading zeros", "%d,%u", "007,-0", {7, 0}},
        ScanCase{"a zero byte ends the text", "%d,%d", "5\0,6"s, {5}},
        ScanCase{"just past the 32-bit range", "%d,%d", "2147483648,-2147483649", {0x80000000u, 0x7FFFFFFFu}},
        ScanCase{"past the 32-bit range keeps the low bits", "%d,%d", "99999999999,-99999999999",
                 {1215752191u, Bits(-1215752191)}},
        ScanCase{"unsigned past the 32-bit range", "%u,%u", "4294967296,-99999999999", {0, 3079215105u}},
        ScanCase{"the signed 64-bit limits", "%d,%d", "9223372036854775807,-9223372036854775808",
                 {0xFFFFFFFFu, 0}},
        ScanCase{"past the signed 64-bit limits", "%d,%d", "9223372036854775808,-9223372036854775809",
                 {0xFFFFFFFFu, 0}},
        ScanCase{"the unsigned 64-bit limit", "%u,%u", "18446744073709551615,-18446744073709551615",
                 {0xFFFFFFFFu, 1}},
        ScanCase{"past the unsigned 64-bit limit", "%u,%u", "18446744073709551616,-99999999999999999999",
                 {0xFFFFFFFFu, 0xFFFFFFFFu}},
        ScanCase{"far too many digits", "%d,%u", std::string(400, '9') + "," + std::string(400, '9'),
                 {0xFFFFFFFFu, 0xFFFFFFFFu}},
        ScanCase{"a blank in the format takes any blanks", "%d ;%u", "1 \t ;2", {1, 2}},
        ScanCase{"a blank in the format takes none too", "%d ;%u", "1;2", {1, 2}}));

// ScanNumbers stops at a directive it does not handle and keeps what it has stored. These formats
// are not in the table above because sscanf does convert %x and would store the 2 as well.
TEST(ScanNumbersFormatTest, AnotherDirectiveEndsTheFormat)
{
    EXPECT_EQ(Platform::ScanNumbers("1,2", "%d,%x").stored, std::vector<std::uint32_t>{1});
    EXPECT_EQ(Platform::ScanNumbers("1%", "%d%").stored, std::vector<std::uint32_t>{1});
}

} // namespace
