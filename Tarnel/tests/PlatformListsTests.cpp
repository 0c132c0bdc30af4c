/*
 * Checks the two platform lists and the text functions that search them, without any simulated
 * computer. The search runs in opposite directions: a board product has to lie inside a list
 * entry, while a device id has to have a list entry inside it. The first test pins the form of the
 * entries, and the board product test relies on it when it cuts off the digits at a fixed offset.
 */
#include "Tarnel/lists/PlatformLists.h"

#include "Platform/core/Text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using namespace Tarnel;

// Accepts the eight-character prefix followed by four upper-case hex digits, 8 + 4 = 12. The
// length is tested first, so the later substr cannot start past the end of a short entry.
bool IsPlatformIdForm(std::u16string_view entry)
{
    constexpr std::u16string_view prefix = u"&SUBSYS_";
    if (entry.size() != 12 || entry.substr(0, prefix.size()) != prefix) {
        return false;
    }
    for (char16_t c : entry.substr(prefix.size())) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) {
            return false;
        }
    }
    return true;
}

TEST(PlatformLists, EntriesHaveTheirFormAndTheTwoListsShareNone)
{
    // One set serves both lists, so insert fails on a repeat within a list as well as on an entry
    // found in both.
    std::set<std::u16string_view> seen;
    for (auto entry : StartupPlatformIds) {
        EXPECT_TRUE(IsPlatformIdForm(entry));
        EXPECT_TRUE(seen.insert(entry).second);
    }
    for (auto entry : FeatureByteAdapterIds) {
        EXPECT_TRUE(IsPlatformIdForm(entry));
        EXPECT_TRUE(seen.insert(entry).second);
    }
    // The total over both lists; adding or removing an entry means changing this number too.
    EXPECT_EQ(seen.size(), 21u);
    EXPECT_EQ(FeatureTokens[0], u"nS");
    EXPECT_EQ(FeatureTokens[1], u"nT");
}

TEST(PlatformLists, ContainsIsAnExactCaseSensitiveSearch)
{
    EXPECT_TRUE(Contains(u"PCI\\VEN_8086&SUBSYS_22D81E2B", u"&SUBSYS_22D8"));
    EXPECT_FALSE(Contains(u"pci\\ven_8086&subsys_22d81e2b", u"&SUBSYS_22D8"));
    EXPECT_FALSE(Contains(u"&SUBSYS_22D8", u" &SUBSYS_22D8"));
    EXPECT_FALSE(Contains(u"22D", u"22D8"));
    // Empty text is found in anything, even in empty text, so a caller for which empty means "no
    // match" has to rule it out itself.
    EXPECT_TRUE(Contains(u"anything", u""));
    EXPECT_TRUE(Contains(u"", u""));
}

TEST(PlatformLists, AFourDigitBoardProductMatchesExactlyTheEntriesEndingInIt)
{
    for (auto entry : StartupPlatformIds) {
        // "&SUBSYS_22D8" leaves "22D8". The prefix ends in an underscore, which is no hex digit,
        // so four digits can match only at the end of an entry.
        const std::u16string digits(entry.substr(8));
        for (auto other : StartupPlatformIds) {
            // A list of one entry shows which entry matched; the whole list would only tell that
            // one did.
            const PlatformList one(&other, 1);
            EXPECT_EQ(ListHoldsBoardProduct(one, digits), other == entry);
        }
        EXPECT_TRUE(ListHoldsBoardProduct(StartupPlatformIds, digits));
        EXPECT_FALSE(ListHoldsBoardProduct(FeatureByteAdapterIds, digits));
    }
}

TEST(PlatformLists, BoardProductsThatNameNoEntry)
{
    const char16_t* products[] = {
        u"",              // contained in every entry, yet names no platform
        u"&SUBSYS_22D81", // longer than any entry
        u"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B",
        u"22d8",          // another letter case
        u"22D8 ",
        u"9999",
    };
    for (const char16_t* product : products) {
        EXPECT_FALSE(ListHoldsBoardProduct(StartupPlatformIds, product)) << Platform::Utf16ToUtf8(product);
    }
    // Parts of an entry are contained in it.
    EXPECT_TRUE(ListHoldsBoardProduct(StartupPlatformIds, u"&SUBSYS_22D8"));
    EXPECT_TRUE(ListHoldsBoardProduct(StartupPlatformIds, u"SUBSYS_2"));
}

TEST(PlatformLists, ADeviceIdMatchesWhenItHoldsAnEntryAnywhere)
{
    struct Case {
        const char16_t* id;
        bool startup;
        bool featureByte;
    };
    // The fifth id has its digits as 1E2B22D8 instead of 22D81E2B and the sixth stops one digit
    // short, so neither holds a whole entry.
    const Case cases[] = {
        {u"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D81E2B&REV_01", true, false},
        {u"PCI\\VEN_10DE&DEV_25A2&SUBSYS_22741E2B", false, true},
        {u"&SUBSYS_2274", false, true},
        {u"pci\\ven_8086&dev_9a49&subsys_22d81e2b", false, false},
        {u"PCI\\VEN_8086&DEV_9A49&SUBSYS_1E2B22D8", false, false},
        {u"PCI\\VEN_8086&DEV_9A49&SUBSYS_22D", false, false},
        {u"", false, false},
    };
    // Each id is asked of both lists, so a match in the wrong one fails as well.
    for (const auto& c : cases) {
        EXPECT_EQ(IdHoldsListEntry(c.id, StartupPlatformIds), c.startup) << Platform::Utf16ToUtf8(c.id);
        EXPECT_EQ(IdHoldsListEntry(c.id, FeatureByteAdapterIds), c.featureByte) << Platform::Utf16ToUtf8(c.id);
    }
}

TEST(PlatformLists, TheFeatureByteIsSearchedLessItsLastTwoCharacters)
{
    struct Case {
        const char16_t* value;
        bool token;
    };
    // "nS00" loses "00" and keeps its token, while "00nT" loses the token and keeps "00".
    const Case cases[] = {
        {u"nS", false},       // the rest is empty
        {u"nT", false},
        {u"00nT", false},     // the only token in the last two
        {u"nS00", true},      // a token followed by two more
        {u"0nT00", true},
        {u"xnSx", false},     // "xn" is left: the token is cut in half
        {u"xxnSxx", true},    // anywhere, not read as pairs
        {u"ns00", false},     // another letter case
        {u"NT00", false},
        {u"n", false},        // one character is used whole
        {u"", false},
        {u"abcdef", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FeatureByteHoldsToken(c.value), c.token) << Platform::Utf16ToUtf8(c.value);
    }
}

} // namespace
