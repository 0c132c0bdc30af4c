/*
 * Tests the typed reads mostly with values that are nearly right: numbers just out of range,
 * floats where an integer is wanted, quoted numbers, and members that are null, missing or of
 * another type. Two tables run each text through the reads for several types; single tests cover
 * member lookup, fallbacks, containers and the exception's message. Where the optional forms give
 * none, the Read forms are expected to throw JsonDamage.
 */
#include "Platform/json/JsonRead.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using Platform::JsonAs;
using Platform::JsonDamage;
using Platform::JsonMember;
using Platform::JsonMemberAs;
using Platform::ReadJson;
using Platform::ReadJsonArray;
using Platform::ReadJsonMember;
using Platform::ReadJsonObject;

struct IntegerCase {
    const char* text;
    // None means that this type must refuse the text, so one row can differ by column: 2147483648
    // is refused as int32 and read as uint32.
    std::optional<std::int32_t> asInt32;
    std::optional<std::uint32_t> asUInt32;
};

void PrintTo(const IntegerCase& c, std::ostream* os) { *os << c.text; }

class JsonIntegerTest : public ::testing::TestWithParam<IntegerCase> {};

TEST_P(JsonIntegerTest, ReadsOnlyWithinRange)
{
    const auto value = nlohmann::json::parse(GetParam().text);
    EXPECT_EQ(JsonAs<std::int32_t>(value), GetParam().asInt32);
    EXPECT_EQ(JsonAs<std::uint32_t>(value), GetParam().asUInt32);
    const auto ordered = nlohmann::ordered_json::parse(GetParam().text);
    EXPECT_EQ(JsonAs<std::int32_t>(ordered), GetParam().asInt32);
    // ReadJson is built on JsonAs, so the two must agree in each row: the same value, or
    // JsonDamage in place of none.
    if (GetParam().asUInt32)
        EXPECT_EQ(ReadJson<std::uint32_t>(value, "n"), *GetParam().asUInt32);
    else
        EXPECT_THROW(ReadJson<std::uint32_t>(value, "n"), JsonDamage);
}

// nlohmann stores a non-negative integer text as unsigned, a negative one as signed, and a number
// with a point or an exponent as a float. So 2147483648 tests the unsigned branch of JsonAs and
// -2147483649 the signed one, while 1.0 and 1e3 reach neither although their values are whole.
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
        // A float far past any integer type: casting it is undefined.
        IntegerCase{"1111111111e1", std::nullopt, std::nullopt},
        IntegerCase{"\"1\"", std::nullopt, std::nullopt}, IntegerCase{"true", std::nullopt, std::nullopt},
        IntegerCase{"null", std::nullopt, std::nullopt}));

// Each non-integer type against each kind of value: only its own kind reads.
struct KindCase {
    const char* text;
    // The three flags tell whether a read succeeds, not which value it yields.
    bool asBool;
    bool asString;
    bool asDouble;
};

void PrintTo(const KindCase& c, std::ostream* os) { *os << c.text; }

class JsonKindTest : public ::testing::TestWithParam<KindCase> {};

TEST_P(JsonKindTest, ReadsOnlyItsOwnKind)
{
    const auto value = nlohmann::json::parse(GetParam().text);
    EXPECT_EQ(JsonAs<bool>(value).has_value(), GetParam().asBool);
    EXPECT_EQ(JsonAs<std::string>(value).has_value(), GetParam().asString);
    EXPECT_EQ(JsonAs<double>(value).has_value(), GetParam().asDouble);
}

// No kind is converted into another: 0 is not false, and a quoted true is only a string. Integers
// do read as double, and 18446744073709551615 is accepted although a double holds it only rounded,
// because JsonAs checks that the number is finite and in range, not that it is exact.
INSTANTIATE_TEST_SUITE_P(Table, JsonKindTest,
                         ::testing::Values(KindCase{"true", true, false, false}, KindCase{"0", false, false, true},
                                           KindCase{"\"true\"", false, true, false},
                                           KindCase{"-2.5e300", false, false, true},
                                           KindCase{"18446744073709551615", false, false, true},
                                           KindCase{"null", false, false, false}, KindCase{"[]", false, false, false},
                                           KindCase{"{}", false, false, false}));

TEST(JsonReadTest, FloatRefusesADoubleItCannotHold)
{
    // 1e300 is a finite double but lies past the largest float, about 3.4e38, so the range must be
    // checked before the cast. The check uses the absolute value, which covers -1e300 too.
    EXPECT_EQ(JsonAs<float>(nlohmann::json::parse("1e300")), std::nullopt);
    EXPECT_EQ(JsonAs<float>(nlohmann::json::parse("-1e300")), std::nullopt);
    EXPECT_EQ(JsonAs<float>(nlohmann::json::parse("0.5")), 0.5f);
}

TEST(JsonReadTest, MemberAsReadsTheNamedMember)
{
    const auto object = nlohmann::json::parse(R"({"status":7,"big":4294967296,"name":"x"})");
    EXPECT_EQ(JsonMemberAs<std::int32_t>(object, "status"), 7);
    EXPECT_EQ(JsonMemberAs<std::int32_t>(object, "big"), std::nullopt);
    EXPECT_EQ(JsonMemberAs<std::int32_t>(object, "missing"), std::nullopt);
    EXPECT_EQ(JsonMemberAs<std::string>(object, "name"), "x");
    EXPECT_EQ(JsonMemberAs<std::int32_t>(nlohmann::json::parse("[7]"), "status"), std::nullopt);
    // A string equal to the name is still no object. When the pointer is not null it points into
    // the value passed in, so it must not be used after that value is gone.
    EXPECT_EQ(JsonMember(nlohmann::json::parse("\"status\""), "status"), nullptr);
}

TEST(JsonReadTest, RequiredMemberIsDamageWhenMissingOrWrong)
{
    const auto object = nlohmann::json::parse(R"({"op":"open","n":{}})");
    EXPECT_EQ(ReadJsonMember<std::string>(object, "op"), "open");
    EXPECT_THROW(ReadJsonMember<std::string>(object, "service"), JsonDamage);
    // This member exists but holds an object, so the damage comes from ReadJson and not from the
    // check for a missing member.
    EXPECT_THROW(ReadJsonMember<std::string>(object, "n"), JsonDamage);
    EXPECT_THROW(ReadJsonMember<std::string>(nlohmann::json::parse("[]"), "op"), JsonDamage);
}

TEST(JsonReadTest, FallbackOnlyForAbsentOrNull)
{
    const auto object = nlohmann::json::parse(R"({"a":null,"b":3,"c":"3"})");
    EXPECT_EQ(ReadJsonMember<int>(object, "a", 9), 9);
    EXPECT_EQ(ReadJsonMember<int>(object, "missing", 9), 9);
    EXPECT_EQ(ReadJsonMember<int>(object, "b", 9), 3);
    // Giving 9 here would hide that the input holds a member of the wrong type.
    EXPECT_THROW(ReadJsonMember<int>(object, "c", 9), JsonDamage);
    // JsonMember gives null for a non-object as well, so the form with a fallback tests for an
    // object first; otherwise this call would return 9.
    EXPECT_THROW(ReadJsonMember<int>(nlohmann::json::parse("7"), "b", 9), JsonDamage);
}

TEST(JsonReadTest, ArraysAndObjectsAreCheckedBeforeTheyAreWalked)
{
    const auto object = nlohmann::json::parse(R"({"list":[1,2],"map":{"k":1},"none":null})");
    EXPECT_EQ(ReadJsonArray(object, "list").size(), 2u);
    // Null and missing members both give a static empty value, so the result can be looped over
    // without a test and does not depend on the life of the object.
    EXPECT_TRUE(ReadJsonArray(object, "none").empty());
    EXPECT_TRUE(ReadJsonArray(object, "missing").is_array());
    EXPECT_THROW(ReadJsonArray(object, "map"), JsonDamage);
    EXPECT_EQ(ReadJsonObject(object, "map").size(), 1u);
    EXPECT_TRUE(ReadJsonObject(object, "missing").is_object());
    EXPECT_THROW(ReadJsonObject(object, "list"), JsonDamage);
    // Here the outer value is the array, and it is refused before any member is looked up.
    EXPECT_THROW(ReadJsonArray(nlohmann::json::parse("[]"), "list"), JsonDamage);
}

TEST(JsonReadTest, DamageNamesTheMember)
{
    // EXPECT_THROW would check the type alone; catching by hand lets the test look at the message.
    // The number 1 is damage because bool takes only true and false.
    try {
        (void)ReadJsonMember<bool>(nlohmann::json::parse(R"({"speaks":1})"), "speaks");
        // Without this line the test would pass when nothing is thrown.
        FAIL() << "no damage";
    } catch (const JsonDamage& e) {
        EXPECT_NE(std::string(e.what()).find("speaks"), std::string::npos);
    }
}

} // namespace
