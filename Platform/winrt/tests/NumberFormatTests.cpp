/*
 * Formats numbers and percentages for a given culture and parses text back by the same culture's
 * separators. Unusable text gives nullopt rather than an error.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/NumberFormat.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class NumberFormatTests : public Testing::PlatformTest {};

// The result of Find is dereferenced directly, so a test must pass a culture name that Find knows.
const CultureInfo& Culture(const char* name) { return *CultureInfo::Find(name); }

TEST_F(NumberFormatTests, GeneralFormatIsShortestWithTheCulturesSeparator)
{
    struct Case {
        double value;
        const char* culture;
        const char* expected;
    } const cases[] = {
        {3.5, "en-US", "3.5"},       {3.0, "en-US", "3"},           {87.8, "de-DE", "87,8"},
        {-0.0, "en-US", "0"},        {51, "fi-FI", "51"},
        {2.5, "id-ID", "2,5"},       {1234567.25, "en-US", "1234567.25"},
    };
    // Negative zero loses its sign, whole values get no fraction, and 1234567.25 is written
    // without group separators.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value, Culture(c.culture)), c.expected) << c.value << " in " << c.culture;
    }
}

TEST_F(NumberFormatTests, WholePercent)
{
    EXPECT_EQ(FormatPercent0(0.15), "15 %");
    // 0.955 is 95.5 percent, which rounds up to 96.
    EXPECT_EQ(FormatPercent0(0.955), "96 %");
    EXPECT_EQ(FormatPercent0(1.0, Culture("de-DE")), "100 %");
}

TEST_F(NumberFormatTests, ParseFollowsTheCulture)
{
    struct Case {
        const char* text;
        const char* culture;
        std::optional<double> expected;
    } const cases[] = {
        {"4500", "en-US", 4500},   {" -31 ", "en-US", -31},    {"1,234.5", "en-US", 1234.5},
        {"1.234,5", "de-DE", 1234.5}, {"2,5", "id-ID", 2.5},   {"2.5", "de-DE", 25},
        {"", "en-US", std::nullopt},  {"12a", "en-US", std::nullopt}, {"-", "en-US", std::nullopt},
        {"+7", "en-US", 7},
    };
    // In German the dot is a group separator and is skipped wherever it stands, so "2.5" reads as
    // 25. Outer spaces and a leading plus are accepted; a lone sign or trailing letters are not.
    for (const auto& c : cases) {
        EXPECT_EQ(ParseNumber(c.text, Culture(c.culture)), c.expected) << "'" << c.text << "' in " << c.culture;
    }
}

} // namespace
} // namespace Platform
