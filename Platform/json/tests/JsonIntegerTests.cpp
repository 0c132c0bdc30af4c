/*
 * Pins down when an integer may be read out of a parsed JSON value. A table of texts is parsed and
 * read as a signed and an unsigned 32-bit integer, and a number that does not fit must give none,
 * not a wrapped value. A second test reads by member name and expects none for a number too large,
 * a missing name or a value that is no object.
 */
#include "Platform/json/JsonInteger.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace {

using Platform::JsonIntegerAs;
using Platform::JsonIntegerMember;

struct IntegerCase {
    const char* text;
    std::optional<std::int32_t> asInt32;
    std::optional<std::uint32_t> asUInt32;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// IntegerCase; a failure then shows the JSON text.
void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.text; }

class JsonIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonIntegerTest, ReadsOnlyWithinRange)
{
    const auto value = nlohmann::json::parse(GetParam().text);
    EXPECT_EQ(JsonIntegerAs<std::int32_t>(value), GetParam().asInt32);
    EXPECT_EQ(JsonIntegerAs<std::uint32_t>(value), GetParam().asUInt32);
    // ordered_json is another instantiation of basic_json, so this compiles and runs the template
    // for it as well.
    const auto ordered = nlohmann::ordered_json::parse(GetParam().text);
    EXPECT_EQ(JsonIntegerAs<std::int32_t>(ordered), GetParam().asInt32);
}

INSTANTIATE_TEST_SUITE_P(
    Table, JsonIntegerTest,
    ::testing::Values(
        IntegerCase{"0", 0, 0u}, IntegerCase{"-1", -1, std::nullopt},
        IntegerCase{"2147483647", 2147483647, 2147483647u},
        IntegerCase{"2147483648", std::nullopt, 2147483648u},
        IntegerCase{"-2147483648", INT32_MIN, std::nullopt},
        IntegerCase{"-2147483649", std::nullopt, std::nullopt},
        IntegerCase{"4294967295", std::nullopt, 4294967295u},
        // Would wrap to 0: a failure passing as success.
        IntegerCase{"4294967296", std::nullopt, std::nullopt},
        IntegerCase{"18446744073709551615", std::nullopt, std::nullopt},
        IntegerCase{"-9223372036854775808", std::nullopt, std::nullopt},
        IntegerCase{"1.0", std::nullopt, std::nullopt}, IntegerCase{"1e3", std::nullopt, std::nullopt},
        IntegerCase{"\"1\"", std::nullopt, std::nullopt}, IntegerCase{"true", std::nullopt, std::nullopt},
        IntegerCase{"null", std::nullopt, std::nullopt}));

TEST(JsonIntegerMemberTest, ReadsTheNamedMember)
{
    const auto object = nlohmann::json::parse(R"({"status":7,"big":4294967296})");
    EXPECT_EQ(JsonIntegerMember<std::int32_t>(object, "status"), 7);
    EXPECT_EQ(JsonIntegerMember<std::int32_t>(object, "big"), std::nullopt);
    EXPECT_EQ(JsonIntegerMember<std::int32_t>(object, "missing"), std::nullopt);
    // The array holds a 7 too, but it must not pass for an object whose status is 7.
    EXPECT_EQ(JsonIntegerMember<std::int32_t>(nlohmann::json::parse("[7]"), "status"), std::nullopt);
}

} // namespace
