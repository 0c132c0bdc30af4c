/*
 * Checks the current culture, the lookup of cultures by name and comparison without regard to
 * case. The first test changes the current culture, and a name that is not known must leave it as
 * it was.
 */
#include "Platform/testsupport/TempStateRoot.h"
#include "Platform/winrt/Culture.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class CultureTests : public Testing::PlatformTest {};

TEST_F(CultureTests, CurrentCultureIsEnUsUntilSet)
{
    EXPECT_EQ(CurrentCulture().Name(), "en-US");
    EXPECT_TRUE(SetCurrentCulture("fi-FI"));
    EXPECT_EQ(CurrentCulture().Name(), "fi-FI");
    EXPECT_EQ(CurrentCulture().TwoLetterLanguageName(), "fi");
    EXPECT_EQ(CurrentCulture().NumberFormat().NumberDecimalSeparator, ",");

    EXPECT_FALSE(SetCurrentCulture("xx-YY"));
    EXPECT_EQ(CurrentCulture().Name(), "fi-FI");
}

TEST_F(CultureTests, FindIgnoresCaseAndKnowsTheInvariantCulture)
{
    ASSERT_NE(CultureInfo::Find("DE-de"), nullptr);
    EXPECT_EQ(CultureInfo::Find("DE-de")->Name(), "de-DE");
    // Compares addresses: the empty name yields the one invariant object, not a copy.
    EXPECT_EQ(CultureInfo::Find(""), &CultureInfo::Invariant());
    // Find wants the full name; a bare language is not matched to a region.
    EXPECT_EQ(CultureInfo::Find("en"), nullptr);
}

TEST_F(CultureTests, CompareIgnoringCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    const Case cases[] = {
        {"Norvik", "NORVIK", true},
        {"\xC3\x84mpora", "\xC3\xA4MPORA", true}, // Latin-1 letters fold too
        {"Norvik", "Norvik ", false},
        {"Norvik", "Nurvik", false},
        {"", "", true},
    };
    for (const auto& c : cases) {
        for (const char* name : {"en-US", "de-DE"}) {
            const CultureInfo& culture = *CultureInfo::Find(name);
            EXPECT_EQ(culture.EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b << " in " << name;
            // A result of zero must agree with EqualsIgnoreCase for the same pair.
            EXPECT_EQ(culture.CompareIgnoreCase(c.a, c.b) == 0, c.equal) << c.a << " / " << c.b;
        }
    }
    // Comparing raw bytes would put 'B' (66) before 'a' (97), so this holds only if case is folded
    // for ordering too.
    EXPECT_LT(CurrentCulture().CompareIgnoreCase("apple", "BANANA"), 0);
}

} // namespace
} // namespace Platform
