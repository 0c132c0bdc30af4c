/*
 * Pins down what callers of the locked containers may rely on: what the return values mean, what
 * happens to output arguments, and that stored records are independent copies.
 */
#include "Vistrel/core/containers/DisplayInfo.h"
#include "Vistrel/core/containers/DisplayInfoMap.h"
#include "Vistrel/core/containers/LockedList.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <gtest/gtest.h>

#include <map>

namespace Lumira {
namespace {

TEST(LockedMap, SetTellsNewKeysAndReplacesOldValues)
{
    LockedMap<int, int> map;
    // True means the key was new; the second call replaces the value and answers false.
    EXPECT_TRUE(map.Set(1, 10));
    EXPECT_FALSE(map.Set(1, 11));
    int value = 0;
    EXPECT_TRUE(map.Get(1, value));
    EXPECT_EQ(value, 11);
}

TEST(LockedMap, GetOnAMissingKeyLeavesTheOutputAlone)
{
    LockedMap<int, int> map;
    // A value other than the default, so that an overwrite on a miss would show.
    int value = 42;
    EXPECT_FALSE(map.Get(1, value));
    EXPECT_EQ(value, 42);
}

TEST(LockedMap, CopyToLeavesOnlyTheCopiedPairs)
{
    LockedMap<int, int> map;
    map.Set(1, 10);
    // Starts with a foreign key and a different value under key 1; neither may survive the copy.
    std::map<int, int> plain{{5, 50}, {1, 99}};
    map.CopyTo(plain);
    EXPECT_EQ(plain, (std::map<int, int>{{1, 10}}));
}

TEST(LockedList, RemoveTakesTheFirstEqualElement)
{
    LockedList<int> list;
    list.Add(3);
    list.Add(4);
    list.Add(3);
    EXPECT_TRUE(list.Remove(3));
    // From 3, 4, 3 only the first 3 goes, and the order of the rest is kept.
    EXPECT_EQ(list.Copy(), (std::list<int>{4, 3}));
    EXPECT_FALSE(list.Remove(9));
    EXPECT_EQ(list.TakeAll().size(), 2u);
    EXPECT_EQ(list.Size(), 0u);
}

TEST(DisplayInfo, ANewRecordHoldsItsSizeAndNoOutputTechnology)
{
    DisplayInfo info;
    EXPECT_EQ(info.recordSize, sizeof(DisplayInfo));
    // -1 marks "none" here, unlike the zeros below.
    EXPECT_EQ(info.outputTechnology, -1);
    EXPECT_EQ(info.displayId, 0u);
    EXPECT_EQ(info.userData, 0u);
    EXPECT_EQ(info.videoInput, 0);
    EXPECT_EQ(info.nativeWidth, 0);
    EXPECT_TRUE(info.monitorName.empty());
    EXPECT_TRUE(info.cloneMembers.empty());
}

TEST(DisplayInfoMap, StoredRecordsAreCopies)
{
    DisplayInfoMap map;
    DisplayInfo info;
    info.displayId = 0x10001;
    info.monitorName = "Geniric Display";
    info.cloneMembers = {0x10001, 0x20001};
    map.Set(info.displayId, info);

    DisplayInfo copy;
    ASSERT_TRUE(map.Get(0x10001, copy));
    copy.monitorName = "changed";
    // Emptying the copy's list must leave both stored members in place.
    copy.cloneMembers.clear();

    DisplayInfo stored;
    map.Get(0x10001, stored);
    EXPECT_EQ(stored.monitorName, "Geniric Display");
    EXPECT_EQ(stored.cloneMembers.size(), 2u);
}

} // namespace
} // namespace Lumira
