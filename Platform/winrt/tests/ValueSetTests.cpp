/*
 * Checks that ValueSet keeps a value's type through inserts, typed reads and a trip through JSON,
 * and that FromJson refuses a whole frame when a value fits none of the held types.
 */
#include "Platform/winrt/ValueSet.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

TEST(ValueSetTest, TypedReadsSeeOnlyTheHeldType)
{
    ValueSet set;
    set.Insert("response", std::string("0x80001005"));
    set.Insert("flag", true);
    set.Insert("count", std::int32_t{-4});
    EXPECT_EQ(set.TryGetString("response"), "0x80001005");
    EXPECT_EQ(set.TryGetString("flag"), std::nullopt);
    EXPECT_EQ(set.TryGetBoolean("flag"), true);
    EXPECT_EQ(set.TryGetInt32("count"), -4);
    EXPECT_EQ(set.TryGetInt32("missing"), std::nullopt);
    EXPECT_EQ(ValueSet::FromJson(set.ToJson()), set);
}

TEST(ValueSetTest, FramesWithOtherValuesAreRefused)
{
    // The integers lie just outside 32 bits or far beyond: cut to 32 bits, 4294967296 would read
    // as 0 and 18446744073709551615 as -1.
    for (const char* text : {R"([1])", R"({"a":1.5})", R"({"a":{"b":1}})", R"({"a":null})",
                             R"({"a":4294967296})", R"({"a":18446744073709551615})", R"({"a":-2147483649})"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(ValueSet::FromJson(nlohmann::json::parse(text)), std::nullopt);
    }
    EXPECT_EQ(ValueSet::FromJson(nlohmann::json::parse(R"({"a":-2147483648})"))->TryGetInt32("a"), INT32_MIN);
}

} // namespace
} // namespace Platform
