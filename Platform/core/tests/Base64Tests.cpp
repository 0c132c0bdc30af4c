/*
 * Checks the Base64 encoder and decoder with two tables. Each row of the first pairs raw bytes
 * with their encoded text and is run in both directions, so the two functions are held to the same
 * form. The second table holds texts the decoder has to refuse, which it reports by returning an
 * empty optional.
 */
#include "Platform/core/Base64.h"

#include <gtest/gtest.h>

#include <string>

using namespace std::string_literals;

namespace {

// Copies by the view's length, so zero bytes inside the text are kept. A char above 0x7F turns
// into its unsigned value, e.g. "\xFB" into 251.
std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

struct Vector {
    std::string data;
    std::string encoded;
};

// GoogleTest calls this to name a failing row. The encoded form is used because the data may hold
// bytes that do not print.
void PrintTo(const Vector& v, std::ostream* os) { *os << v.encoded; }

class Base64VectorTest : public ::testing::TestWithParam<Vector> {};

TEST_P(Base64VectorTest, EncodesAndDecodes)
{
    const auto data = Bytes(GetParam().data);
    EXPECT_EQ(Platform::Base64Encode(data), GetParam().encoded);
    const auto decoded = Platform::Base64Decode(GetParam().encoded);
    // An assertion, not an expectation, because the next line dereferences the optional.
    ASSERT_TRUE(decoded.has_value());
    EXPECT_EQ(*decoded, data);
}

// The rows go through each remainder of the length divided by three: "foob" is one full group plus
// one byte, hence "Zm9v" and "Yg==". The bytes FB FF BF split into the six-bit values 62, 63, 62,
// 63, which gives "+/+/". The s suffix keeps the four zero bytes; a plain literal would end at the
// first.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64VectorTest,
    ::testing::Values(
        Vector{"", ""}, Vector{"f", "Zg=="}, Vector{"fo", "Zm8="}, Vector{"foo", "Zm9v"},
        Vector{"foob", "Zm9vYg=="}, Vector{"fooba", "Zm9vYmE="}, Vector{"foobar", "Zm9vYmFy"},
        Vector{"\xFB\xFF\xBF", "+/+/"}, Vector{"\0\0\0\0"s, "AAAAAA=="}));

class Base64BadInputTest : public ::testing::TestWithParam<std::string> {};

TEST_P(Base64BadInputTest, Fails)
{
    EXPECT_FALSE(Platform::Base64Decode(GetParam()).has_value()) << GetParam();
}

// For the leftover bits take "QR==": Q is 010000 and R is 010001, so the first eight bits make 'A'
// and the last four, 0001, belong to no byte. Only zeros are accepted there, so that one byte
// sequence has one encoding.
INSTANTIATE_TEST_SUITE_P(
    Table, Base64BadInputTest,
    ::testing::Values(
        "Zg",          // padding left out
        "Zg=",         // length not a multiple of four
        "Zm9vYg",      //
        "Zg==Zg==",    // padding before the end
        "Z===",        // three pad characters
        "====",        //
        "Zm=v",        // pad inside the group
        "Zm9 ",        // whitespace
        "Zm\nv",       //
        "Zm9-",        // URL-safe alphabet
        "Zm9_",        //
        "Zm9\0"s,      // NUL
        "Zm9\xC3",     // not ASCII
        "QR==",        // bits left over by padding not zero
        "Zh==",        //
        "Zm9=",        //
        "Zm9vYR=="));  //

} // namespace
