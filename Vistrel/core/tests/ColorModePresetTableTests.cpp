/*
 * Checks how a display is sorted into a kind, how kind and profile name together give a colour
 * mode, and which modes must be set to bring a display in line. Apart from one plain test, the
 * cases are rows run through a parameterised test, with the expected answer as the last field of
 * the row. The tests share no state of their own, so no row depends on another.
 */
#include "Vistrel/core/tables/ColorModePresetTable.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace Lumira {
namespace {

// mode is the expected result, -1 when no row of the table fits. profile views a string literal,
// which lives as long as the program, so a stored case can't dangle.
struct LookupCase {
    MonitorType kind;
    std::string_view profile;
    std::int32_t mode;
};

class ColorModeLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ColorModeLookup, TakesTheFirstRowOfTheKindWhoseNameOccurs)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(FindColorModeForProfile(c.kind, c.profile), c.mode);
}

// The kind decides as much as the name: the DCI-P3 profile gives 12 for SupportedPlatformPanel but
// -1 for SupportedPlatformPelto, where the P3-D65 name gives 81 instead.
INSTANTIATE_TEST_SUITE_P(
    Profiles, ColorModeLookup,
    ::testing::Values(LookupCase{MonitorType::SupportedPlatformPanel, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{MonitorType::SupportedPlatformPelto, "Photos and Videos (DCI-P3).icm", -1},
                      LookupCase{MonitorType::SupportedPlatformPelto, "Photos and Videos (P3-D65).icm", 81},
                      LookupCase{MonitorType::ExcludedPlatformPanel, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{MonitorType::ExcludedPlatformPelto, "Photos and Videos (DCI-P3).icm", 12},
                      LookupCase{MonitorType::SupportedPlatformPanel, "native.icm", -1},
                      LookupCase{MonitorType::SupportedPlatformPanel, "Native Default.icm", 13},
                      LookupCase{MonitorType::SecondAllInOneModel, "Panel BT.709", 259},
                      LookupCase{MonitorType::SecondAllInOneModel, "Adobe RGB D65", 260},
                      LookupCase{MonitorType::None, "Native", -1},
                      LookupCase{MonitorType::SupportedPlatformPanel, "", -1}));

struct SyncCase {
    std::int32_t current;
    std::vector<std::int32_t> set;
};

class ColorModeSync : public ::testing::TestWithParam<SyncCase> {};

// Two rows match this profile, 13 and then 0. A current value of 5 differs from both, so both are
// listed; 13 leaves only 0, and 0 leaves only 13. The comparison includes the order.
TEST_P(ColorModeSync, SetsEveryMatchingModeThatDiffersFromTheValueRead)
{
    EXPECT_EQ(ColorModesToSync(MonitorType::SupportedPlatformPanel, "Native Default.icm", GetParam().current), GetParam().set);
}

INSTANTIATE_TEST_SUITE_P(StartingModes, ColorModeSync,
                         ::testing::Values(SyncCase{5, {13, 0}}, SyncCase{13, {0}}, SyncCase{0, {13}}));

TEST(ColorModePresetTable, NoProfileOrNoKindChangesNothing)
{
    EXPECT_TRUE(ColorModesToSync(MonitorType::None, "Native", 5).empty());
    EXPECT_TRUE(ColorModesToSync(MonitorType::SupportedPlatformPanel, "", 5).empty());
}

struct KindCase {
    bool supported;
    bool excluded;
    bool matching;
    bool secondAllInOne;
    MonitorType kind;
};

class DisplayKind : public ::testing::TestWithParam<KindCase> {};

// Supported and excluded come first, and matching then picks Pelto over Panel. secondAllInOne
// counts only when neither is set: the first row has it true and still gives
// SupportedPlatformPanel.
TEST_P(DisplayKind, FollowsThePlatformTestsInOrder)
{
    const KindCase& c = GetParam();
    EXPECT_EQ(ColorModeDisplayKind(c.supported, c.excluded, c.matching, c.secondAllInOne), c.kind);
}

INSTANTIATE_TEST_SUITE_P(Tests, DisplayKind,
                         ::testing::Values(KindCase{true, false, false, true, MonitorType::SupportedPlatformPanel},
                                           KindCase{true, false, true, false, MonitorType::SupportedPlatformPelto},
                                           KindCase{false, true, false, true, MonitorType::ExcludedPlatformPanel},
                                           KindCase{false, true, true, false, MonitorType::ExcludedPlatformPelto},
                                           KindCase{false, false, true, true, MonitorType::SecondAllInOneModel},
                                           KindCase{false, false, true, false, MonitorType::None}));

} // namespace
} // namespace Lumira
