/*
 * Checks a container keyed by application identity, where two keys count as one entry when the
 * identities are equal, even if their paths differ. Because that equality is not transitive, what
 * ends up stored depends on the order of insertion, so one test runs through each order of three
 * conflicting keys. The other follows a map through sorted insertion, a refused duplicate, lookup
 * and removal, and tries a set with a key made of alternatives.
 */
#include "Vistrel/appsync/AppIdMap.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace Lumira {
namespace {

class AppIdMapTest : public Platform::Testing::PlatformTest {};

// A bare name equals both programs, the programs not each other: Compare is
// not transitive across the three.
struct Triple {
    AppID bare{u"notepad.exe", u"", u"", nullptr, 0};
    AppID first{u"c:\\x\\notepad.exe", u"Pad X", u"", nullptr, 0};
    AppID second{u"c:\\y\\notepad.exe", u"Pad Y", u"", nullptr, 0};
};

TEST_F(AppIdMapTest, ANonTransitiveTripleKeepsNoDuplicateAndLosesNone)
{
    const Triple t;
    ASSERT_EQ(t.bare.Compare(t.first), 0);
    ASSERT_EQ(t.bare.Compare(t.second), 0);
    ASSERT_NE(t.first.Compare(t.second), 0);

    std::array<const AppID*, 3> order{&t.bare, &t.first, &t.second};
    // next_permutation stops after the last ordering, so the array must start sorted for all six
    // to be visited. The order is that of the pointers, not of the identities.
    std::sort(order.begin(), order.end());
    do {
        AppIdMap<int> map;
        int value = 0;
        for (const AppID* app : order) {
            (void)map.Insert(*app, value++);
        }
        // An identity that was refused on insertion must still be found, through the stored one it
        // equals.
        for (const AppID* app : order) {
            EXPECT_TRUE(map.Contains(*app)) << "none lost";
        }
        // Every stored entry is distinct from every other.
        const auto& items = map.Items();
        for (std::size_t i = 0; i < items.size(); ++i) {
            for (std::size_t j = i + 1; j < items.size(); ++j) {
                EXPECT_FALSE(SameApplication(items[i].first, items[j].first)) << "no duplicate";
            }
        }
        // If the bare name goes in first, it equals both programs and they are refused, leaving
        // one entry. If a program goes in first, the bare name is refused and the other program is
        // still stored: first, bare, second gives two.
        EXPECT_EQ(map.Size(), order[0] == &t.bare ? 1u : 2u);
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(AppIdMapTest, EntriesStayInCompareOrderAndCanBeFoundAndErased)
{
    AppIdMap<std::u16string> map;
    const AppID c(u"c:\\c\\c.exe", u"C", u"", nullptr, 0);
    const AppID a(u"c:\\a\\a.exe", u"A", u"", nullptr, 0);
    const AppID b(u"c:\\b\\b.exe", u"B", u"", nullptr, 0);
    EXPECT_TRUE(map.Insert(c, u"c").second);
    EXPECT_TRUE(map.Insert(a, u"a").second);
    EXPECT_TRUE(map.Insert(b, u"b").second);
    // Only the letter case of the path differs from b, so this is a duplicate despite its other
    // display name.
    const auto again = map.Insert(AppID(u"C:\\B\\B.EXE", u"Other", u"", nullptr, 0), u"new");
    EXPECT_FALSE(again.second);
    EXPECT_EQ(*again.first, u"b") << "the stored value stays";
    ASSERT_EQ(map.Size(), 3u);
    EXPECT_EQ(map.Items()[0].second, u"a");
    EXPECT_EQ(map.Items()[1].second, u"b");
    EXPECT_EQ(map.Items()[2].second, u"c");

    // Alternatives on the stored side count.
    AppIdSet set;
    (void)set.Insert(AppID(std::vector<AppInfo>{AppInfo(u"($*)\\chrome.exe", u"($*)", 0, u""),
                                                AppInfo(u"($*)\\chromium.exe", u"($*)", 0, u"")}),
                     {});
    // The match comes from the second alternative, so a lookup that looked at the first one alone
    // would miss it.
    EXPECT_TRUE(set.Contains(AppID(u"c:\\apps\\chromium.exe", u"Browser", u"", nullptr, 0)));

    EXPECT_TRUE(map.Erase(b));
    // A second removal finds nothing and reports false, leaving the other entries as they are.
    EXPECT_FALSE(map.Erase(b));
    EXPECT_EQ(map.Find(b), nullptr);
    EXPECT_EQ(map.Size(), 2u);
}

} // namespace
} // namespace Lumira
