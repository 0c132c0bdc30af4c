/*
 * Checks that text nested past the limit is refused, as a discarded value by one form and as a
 * parse_error by the other. A table of texts around and beyond the limit runs through both forms;
 * single tests cover a caller's own limit, malformed text, comments and member order.
 */
#include "Platform/json/JsonParse.h"

#include "Platform/testsupport/DeepNesting.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Platform::JsonComments;
using Platform::MaxJsonNesting;
using Platform::ParseJsonOrDiscarded;
using Platform::ParseJsonOrThrow;
using Platform::Testing::NestedJsonArrays;
using Platform::Testing::NestedJsonObjects;

struct NestingCase {
    const char* name;
    std::string text;
    bool accepted;
};

void PrintTo(const NestingCase& c, std::ostream* os) { *os << c.name; }

class JsonNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(JsonNestingTest, RefusedWhenTooDeepOnEveryPath)
{
    const NestingCase& c = GetParam();
    EXPECT_EQ(!ParseJsonOrDiscarded(c.text).is_discarded(), c.accepted);
    EXPECT_EQ(!ParseJsonOrDiscarded<nlohmann::ordered_json>(c.text).is_discarded(), c.accepted);
    EXPECT_EQ(!ParseJsonOrDiscarded(c.text, JsonComments::Ignored).is_discarded(), c.accepted);
    if (c.accepted)
        EXPECT_NO_THROW(ParseJsonOrThrow(c.text));
    else
        EXPECT_THROW(ParseJsonOrThrow(c.text), nlohmann::json::parse_error);
}

const std::size_t kLimit = static_cast<std::size_t>(MaxJsonNesting);

// The guard gets the number of containers already open: the 256th opens at depth 255 and passes,
// the 257th opens at depth 256 and is refused. The mixed row shows that arrays and objects share
// one count, since one object around 256 arrays makes 257.
INSTANTIATE_TEST_SUITE_P(
    Table, JsonNestingTest,
    ::testing::Values(
        NestingCase{"Flat", R"({"a":1,"b":[1,2],"c":{"d":"[[[["}})", true},
        NestingCase{"ArraysAtLimit", NestedJsonArrays(kLimit), true},
        NestingCase{"ArraysOneTooDeep", NestedJsonArrays(kLimit + 1), false},
        NestingCase{"ObjectsAtLimit", NestedJsonObjects(kLimit), true},
        NestingCase{"ObjectsOneTooDeep", NestedJsonObjects(kLimit + 1), false},
        NestingCase{"MixedOneTooDeep", "{\"a\":" + NestedJsonArrays(kLimit) + "}", false},
        NestingCase{"DeepArraysStackBreaking", NestedJsonArrays(Platform::Testing::kStackBreakingJsonNesting), false},
        NestingCase{"DeepObjectsStackBreaking", NestedJsonObjects(Platform::Testing::kStackBreakingJsonNesting),
                    false},
        NestingCase{"DeepButUnclosed", std::string(Platform::Testing::kStackBreakingJsonNesting, '['), false},
        // Brackets inside texts are no nesting.
        NestingCase{"BracketsInText", "[\"" + std::string(100000, '[') + "\"]", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParseTest, AFormatMayNameADeeperLimit)
{
    const std::string text = NestedJsonArrays(kLimit + 10);
    EXPECT_TRUE(ParseJsonOrDiscarded(text).is_discarded());
    // With 266 levels the innermost array opens at depth 265, so a limit of 266 lets it in and a
    // limit of 265 does not.
    EXPECT_FALSE(ParseJsonOrDiscarded(text, JsonComments::Refused, MaxJsonNesting + 10).is_discarded());
    EXPECT_TRUE(ParseJsonOrDiscarded(text, JsonComments::Refused, MaxJsonNesting + 9).is_discarded());
}

TEST(JsonParseTest, BadTextFailsAsNlohmannDoes)
{
    EXPECT_TRUE(ParseJsonOrDiscarded("{").is_discarded());
    // Broken text raises the same exception type as text nested too deep, so a caller needs only
    // one catch.
    EXPECT_THROW(ParseJsonOrThrow("{"), nlohmann::json::parse_error);
}

TEST(JsonParseTest, CommentsOnlyWhenAsked)
{
    // The brackets in both comments are unbalanced, so they would spoil the parse if they were
    // read as content.
    const std::string text = "/* [[ */ {\"a\": 1} // ]]";
    EXPECT_TRUE(ParseJsonOrDiscarded(text).is_discarded());
    const auto parsed = ParseJsonOrDiscarded(text, JsonComments::Ignored);
    ASSERT_TRUE(parsed.is_object());
    EXPECT_EQ(parsed.at("a"), 1);
}

TEST(JsonParseTest, KeepsMemberOrderForOrderedJson)
{
    // nlohmann::json sorts its keys and would print a before b; ordered_json keeps the order of
    // the text.
    const auto parsed = ParseJsonOrDiscarded<nlohmann::ordered_json>(R"({"b":1,"a":2})");
    EXPECT_EQ(parsed.dump(), R"({"b":1,"a":2})");
}

} // namespace
