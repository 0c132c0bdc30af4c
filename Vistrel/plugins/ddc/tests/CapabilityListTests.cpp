/*
 * Feeds capability texts to ParseCapabilityList and checks the codes, permitted values and model
 * that come out, and checks how TerminatedText cuts a received buffer. The table of texts runs
 * through one parameterised test, which flattens the parsed list with CodesOf so that it can be
 * compared with a plain map in one step.
 */
#include "Vistrel/plugins/ddc/CapabilityList.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

using Codes = std::map<std::int32_t, std::vector<std::int32_t>>;

struct ParseCase {
    const char* name;
    const char* text;
    Codes codes;
};

Codes CodesOf(const CapabilityList& list)
{
    Codes codes;
    for (const auto& [code, entry] : list.codes) {
        // Each entry repeats its own map key and is marked readable; both are checked here,
        // because the flattened map keeps just the values.
        EXPECT_EQ(entry.code, code);
        EXPECT_TRUE(entry.readable);
        codes[code] = entry.values;
    }
    return codes;
}

class CapabilityParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(CapabilityParseTest, ListsTheCodesAndValues)
{
    EXPECT_EQ(CodesOf(ParseCapabilityList(GetParam().text)), GetParam().codes);
}

// The malformed texts pin down exact results: a last code with neither blank nor parenthesis after
// it is not listed, code 00 is left out, and a character that is not hexadecimal is skipped inside
// a token, so 1x0 reads as 10. A token longer than eight digits keeps its last eight, 123456789AB
// giving 456789AB.
INSTANTIATE_TEST_SUITE_P(
    Texts, CapabilityParseTest,
    ::testing::Values(
        ParseCase{"ValueList", "vcp(02 04 14(05 08 0B) DF)", {{0x02, {}}, {0x04, {}}, {0x14, {5, 8, 11}}, {0xDF, {}}}},
        ParseCase{"LeadingBlanks", "vcp( 10 12)", {{0x10, {}}, {0x12, {}}}},
        ParseCase{"BlankBeforeList", "vcp(14 (05 08))", {{0x14, {5, 8}}}},
        ParseCase{"EmptyList", "vcp(14() 16)", {{0x14, {}}, {0x16, {}}}},
        ParseCase{"BlanksInsideList", "vcp(14( 05 08 ) 16)", {{0x14, {5, 8}}, {0x16, {}}}},
        ParseCase{"CodeZero", "vcp(00 10)", {{0x10, {}}}},
        ParseCase{"Unclosed", "vcp(10 12", {{0x10, {}}}},
        ParseCase{"NestedList", "vcp(14(05 08(01 02)) 16)", {{0x08, {5, 1, 2}}}},
        ParseCase{"NonHexSkipped", "vcp(1x0)", {{0x10, {}}}},
        ParseCase{"NoVcp", "prot(monitor)model(ABC)", {}},
        ParseCase{"UpperCaseIsNotTheSection", "VCP(10 12)", {}},
        ParseCase{"LongTokenKeepsLowDigits", "vcp(123456789AB 10)", {{0x456789AB, {}}, {0x10, {}}}},
        ParseCase{"FullString",
                  "(prot(monitor)type(lcd)model(XYZ)cmds(01 02 03)vcp(02 04 10 12 14(05 08 0B) 60(0F 11 12) DF)"
                  "mccs_ver(2.1))",
                  {{0x02, {}}, {0x04, {}}, {0x10, {}}, {0x12, {}}, {0x14, {5, 8, 11}}, {0x60, {0x0F, 0x11, 0x12}},
                   {0xDF, {}}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CapabilityParse, TheFirstListOfACodeIsReplacedByTheLater)
{
    // Stored bare at the blank, then again with the values of its list.
    const auto list = ParseCapabilityList("vcp(14 (05 08))");
    ASSERT_EQ(list.codes.size(), 1u);
    EXPECT_EQ(list.codes.at(0x14).values, (std::vector<std::int32_t>{5, 8}));
}

TEST(CapabilityParse, ModelUpToItsParenthesisOrTheEnd)
{
    EXPECT_EQ(ParseCapabilityList("model(XYZ)vcp(10)").model, "XYZ");
    EXPECT_EQ(ParseCapabilityList("prot(monitor)model(ABC").model, "ABC");
    EXPECT_FALSE(ParseCapabilityList("vcp(10)").model.has_value());
}

TEST(CapabilityParse, ReceivedTextEndsAtItsTerminatorOrItsSize)
{
    // The bytes after the terminator must not reach the result, although the size passed in covers
    // them.
    const char withTerminator[] = {'v', 'c', 'p', '(', '1', '0', ')', '\0', 'x', 'x'};
    EXPECT_EQ(TerminatedText(withTerminator, sizeof withTerminator), "vcp(10)");
    const char unterminated[] = {'m', 'o', 'd', 'e', 'l', '(', 'A'};
    EXPECT_EQ(TerminatedText(unterminated, sizeof unterminated), "model(A");
    // A null buffer gives an empty text even with a size of 5.
    EXPECT_EQ(TerminatedText(nullptr, 5), "");
}

} // namespace
} // namespace Lumira
