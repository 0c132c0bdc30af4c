#include "Vistrel/core/tables/ColorModePresetTable.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace Lumira {
namespace {

struct LookupCase {
    std::int32_t kind;
    std::string_view profile;
    std::int32_t mode;
};

class ColorModeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ColorModeLookup, TakesTheFirstRowOfTheKindWhoseNameOccurs)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(FindColorModeForProfile(c.kind, c.profile), c.mode);
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, ColorModeLookup,
    ::testing::Values(LookupCase{7, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{13, "Photos and Videos (DCI-P3).icm", -1},
                      LookupCase{13, "Photos and Videos (P3-D65).icm", 81},
                      LookupCase{6, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{14, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{7, "native.icm", -1},
                      LookupCase{7, "Native Default.icm", 13},
                      LookupCase{12, "Panel BT.709", 259},
                      LookupCase{12, "Adobe RGB D65", 260},
                      LookupCase{0, "Native", -1},
                      LookupCase{7, "", -1}));

struct SyncCase {
    std::int32_t current;
    std::vector<std::int32_t> set;
};

class ColorModeSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P(ColorModeSync, SetsEveryMatchingModeThatDiffersFromTheValueRead)
{
    EXPECT_EQ(ColorModesToSync(7, "Native Default.icm", GetParam().current), GetParam().set);
}

INSTANTIATE_TEST_SUITE_P(StartingModes, ColorModeSync,
                         ::testing::Values(SyncCase{5, {13, 0}}, SyncCase{13, {0}}, SyncCase{0, {13}}));

TEST(ColorModePresetTable, NoProfileOrNoKindChangesNothing)
{
    EXPECT_TRUE(ColorModesToSync(0, "Native", 5).empty());
    EXPECT_TRUE(ColorModesToSync(7, "", 5).empty());
}

struct KindCase {
    bool supported;
    bool excluded;
    bool matching;
    bool secondAllInOne;
    std::int32_t kind;
};

class DisplayKind : public ::testing::TestWithParam<KindCase> {};

TEST_P(DisplayKind, FollowsThePlatformTestsInOrder)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(ColorModeDisplayKind(c.supported, c.excluded, c.matching, c.secondAllInOne), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Tests, DisplayKind,
                         ::testing::Values(KindCase{true, false, false, true, 7}, KindCase{true, false, true, false, 13},
                                           KindCase{false, true, false, true, 6}, KindCase{false, true, true, false, 14},
                                           KindCase{false, false, true, true, 12},
                                           KindCase{false, false, true, false, 0}));

} // namespace
} // namespace Lumira
