/*
 * Checks the capability text parser by comparing its two code lists, flags and text fields with
 * expected values. The code-list cases are rows of one table, run by a single parameterized test
 * that flattens each list with CodesOf. Separate tests cover text fields, list limits, texts that
 * end early and the hex pair reader. No display or cache takes part.
 */
#include "Vistrel/display/CapabilityParser.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>

namespace {

using Codes = std::vector<std::pair<std::uint32_t, std::vector<int>>>;

// The codes of a list in order, each with its values up to the first 0.
Codes CodesOf(const std::vector<VcpEntry>& list)
{
    Codes codes;
    for (const VcpEntry& entry : list) {
        std::vector<int> values;
        // Unused places of an entry hold 0, so the first 0 ends its list; a 00 in the text would
        // hide the values behind it.
        for (const int value : entry.values) {
            if (value == 0) {
                break;
            }
            values.push_back(value);
        }
        codes.emplace_back(entry.code, values);
    }
    return codes;
}

// One table row: a text and what it must give. The flags come last and default to false, so a row
// names them only when it expects one.
struct ParseCase {
    const char* name;
    std::string text;
    Codes continuous;
    Codes discrete;
    bool codeZero = false;
    bool missingOpenBraces = false;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCapabilitiesTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseCapabilitiesTest, ListsTheCodes)
{
    const ParseCase& c = GetParam();
    const ParsedCapabilities parsed = ParseCapabilities(c.text);
    EXPECT_EQ(CodesOf(parsed.continuous), c.continuous);
    EXPECT_EQ(CodesOf(parsed.discrete), c.discrete);
    EXPECT_EQ(parsed.codeZero, c.codeZero);
    EXPECT_EQ(parsed.missingOpenBraces, c.missingOpenBraces);
    // Each entry's own flag has to agree with the list it stands in, 1 for continuous and 0 for
    // discrete.
    for (const VcpEntry& entry : parsed.continuous) {
        EXPECT_EQ(entry.continuous, 1u);
    }
    for (const VcpEntry& entry : parsed.discrete) {
        EXPECT_EQ(entry.continuous, 0u);
    }
}

// A code with a value list goes to the discrete list, one without to the continuous list, and
// numbers are hexadecimal: 60(01 03 11) gives 0x60 with 1, 3 and 17. FullString also shows that
// codes under cmds, such as E3, are not listed. In bin(005(ABCDE)) the 005 counts the characters
// to skip; 999 with two left ends the parse and keeps the codes found so far.
INSTANTIATE_TEST_SUITE_P(
    Texts, ParseCapabilitiesTest,
    ::testing::Values(
        ParseCase{"WithAndWithoutValueLists", "(vcp(10 12 14(05 08 0B) 60(01 03 11)))", {{0x10, {}}, {0x12, {}}},
                  {{0x14, {5, 8, 11}}, {0x60, {1, 3, 17}}}},
        ParseCase{"FullString",
                  "(prot(monitor)type(lcd)model(X)cmds(01 02 03 0C E3 F3)vcp(02 04 10 12 14(05 08 0B) 16 "
                  "60(01 03 11))mswhql(1)asset_eep(40)mccs_ver(2.1))",
                  {{0x02, {}}, {0x04, {}}, {0x10, {}}, {0x12, {}}, {0x16, {}}},
                  {{0x14, {5, 8, 11}}, {0x60, {1, 3, 17}}}},
        ParseCase{"UpperCaseKey", "(VCP(10 12))", {{0x10, {}}, {0x12, {}}}, {}},
        ParseCase{"NoVcpSection", "(prot(monitor)model(X))", {}, {}},
        ParseCase{"LowerCaseCodeIsSkipped", "(vcp(af 10))", {{0x10, {}}}, {}},
        ParseCase{"LowerCaseDigitCountsZero", "(vcp(1a))", {{0x10, {}}}, {}},
        ParseCase{"CodeZeroIsOnlyNoted", "(vcp(00 10))", {{0x10, {}}}, {}, true},
        ParseCase{"ACodeMayStandTwice", "(vcp(10 10))", {{0x10, {}}, {0x10, {}}}, {}},
        ParseCase{"OneDigitValues", "(vcp(14(5 8 B)))", {}, {{0x14, {5, 8, 11}}}},
        ParseCase{"MissingCloseIsAppended", "(vcp(10 14(01 02)", {{0x10, {}}}, {{0x14, {1, 2}}}},
        ParseCase{"MissingOpenIsReported", "(vcp(10)))", {{0x10, {}}}, {}, false, true},
        ParseCase{"BinaryBlockIsSkipped", "(model(X)bin(005(ABCDE))vcp(12))", {{0x12, {}}}, {}},
        ParseCase{"BinaryBlockPastTheEnd", "(vcp(16)bin(999(AB", {{0x16, {}}}, {}},
        // The punctuation between '9' and 'A' starts a code and counts 0 in it.
        ParseCase{"PunctuationStartsACode", "(vcp(:1 @2 ;5(01 02) 10))", {{0x01, {}}, {0x02, {}}, {0x10, {}}},
                  {{0x05, {1, 2}}}},
        ParseCase{"PunctuationPairIsCodeZero", "(vcp(?? 10))", {{0x10, {}}}, {}, true},
        ParseCase{"AtSignPairIsCodeZero", "(vcp(@@ 12))", {{0x12, {}}}, {}, true},
        ParseCase{"JustPastTheRangeStartsNoCode", "(vcp(// GG 12))", {{0x12, {}}}, {}},
        // In a value list it only counts as a second character.
        ParseCase{"PunctuationIsNoValue", "(vcp(14(0B ;; 05)))", {}, {{0x14, {11, 5}}}},
        ParseCase{"PunctuationEndsATwoCharacterValue", "(vcp(14(1: 0B 2@)))", {}, {{0x14, {0x10, 11, 0x20}}}},
        // The pass whose ")" closes the list reads on to its end: one code more.
        ParseCase{"ACodeAfterTheCloseIsRead", "(vcp(10) 20 30)", {{0x10, {}}, {0x20, {}}}, {}},
        ParseCase{"AKeyAfterTheCloseReadsAsACode", "(vcp(10)CMDS(01))", {{0x10, {}}, {0xC0, {}}}, {}},
        ParseCase{"AValueListAfterTheCloseIsRead", "(vcp(10)14(05) 16)", {{0x10, {}}}, {{0x14, {5}}}},
        ParseCase{"NothingInRangeAfterTheClose", "(vcp(10)mccs_ver(2.1))", {{0x10, {}}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ParseCapabilities, TextFieldsFromTheirFirstKeyAndTheirDefaults)
{
    const ParsedCapabilities parsed =
        ParseCapabilities("(prot(monitor)type(lcd)model(" + std::string(40, 'M') + ")mswhql(1)(vcp(10))");
    EXPECT_EQ(parsed.protocol, "monitor");
    EXPECT_EQ(parsed.type, "lcd");
    EXPECT_EQ(parsed.model, std::string(40, 'M')); // the record cuts it to its field
    EXPECT_EQ(parsed.whql, "1");
    // The keys of these three fields are absent from the text, so each reads "n/a" instead of
    // staying unset.
    EXPECT_EQ(parsed.mccsVersion, "n/a");
    EXPECT_EQ(parsed.mpuVersion, "n/a");
    EXPECT_EQ(parsed.assetEeprom, "n/a");

    // With no prot key, port fills the protocol. Model, type and whql have no default text and
    // stay unset without their keys.
    const ParsedCapabilities bare = ParseCapabilities("(port(x)mccs_ver(2.2)vcp(10))");
    EXPECT_EQ(bare.protocol, "x");
    EXPECT_EQ(bare.mccsVersion, "2.2");
    EXPECT_FALSE(bare.model.has_value());
    EXPECT_FALSE(bare.type.has_value());
    EXPECT_FALSE(bare.whql.has_value());
}

TEST(ParseCapabilities, ListsKeepWhatTheRecordHolds)
{
    std::string text = "(vcp(";
    // Both lists get more than they hold, 45 codes and 8 values too many. The surplus is dropped
    // and parsing still reaches the 14 behind the codes.
    for (std::size_t i = 0; i < ParsedCapabilities::kMaxEntries + 45; ++i) {
        text += "10 ";
    }
    text += "14(";
    for (std::size_t i = 0; i < ParsedCapabilities::kMaxValues + 8; ++i) {
        // The values cycle through 01 to 09, so none is 0 and the last place shows what was kept:
        // 1 + 31 % 9 = 5.
        text += "0" + std::to_string(1 + i % 9) + " ";
    }
    const ParsedCapabilities parsed = ParseCapabilities(text + ")))");
    EXPECT_EQ(parsed.continuous.size(), ParsedCapabilities::kMaxEntries);
    ASSERT_EQ(parsed.discrete.size(), 1u);
    // All 32 places filled in order, the rest dropped.
    EXPECT_EQ(parsed.discrete[0].values.front(), 1);
    EXPECT_EQ(parsed.discrete[0].values.back(), static_cast<int>(1 + (ParsedCapabilities::kMaxValues - 1) % 9));
}

TEST(ParseCapabilities, EmptyAndEndingTextsListNothing)
{
    // The last text needs its length of 8, or the view would end at the leading '\0' and be empty.
    // The continuous list is left out here because "(vcp(1" does fill it.
    for (const std::string_view text : {std::string_view(""), std::string_view("vcp"), std::string_view("vcp("),
                                        std::string_view("(vcp(1"), std::string_view("\0vcp(10)", 8)}) {
        const ParsedCapabilities parsed = ParseCapabilities(text);
        EXPECT_TRUE(parsed.discrete.empty()) << text;
        EXPECT_FALSE(parsed.codeZero) << text;
    }
    // A lone digit at the end reads with the '\0' past the end: 0x10.
    EXPECT_EQ(CodesOf(ParseCapabilities("(vcp(1").continuous), (Codes{{0x10, {}}}));
}

TEST(ParseHexPair, DigitsInTheOrderWritten)
{
    EXPECT_EQ(ParseHexPair('1', 'A'), 0x1A);
    EXPECT_EQ(ParseHexPair('A', '1'), 0xA1);
    EXPECT_EQ(ParseHexPair('F', 'F'), 0xFF);
    // A character that is no upper-case hex digit counts 0 in its own place only, so "1a" is 0x10
    // and ":5" is 0x05.
    EXPECT_EQ(ParseHexPair('1', 'a'), 0x10);
    EXPECT_EQ(ParseHexPair(':', '5'), 0x05);
}

} // namespace
