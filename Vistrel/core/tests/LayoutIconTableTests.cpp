/*
 * Checks the table that ties a layout number to its icons and menu command. Chosen rows are looked
 * up by layout, then the menu rows are walked as a whole for duplicates and for the numbering of
 * the commands.
 */
#include "Vistrel/core/tables/LayoutIconTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace Lumira {
namespace {

struct LookupCase {
    std::int32_t layout;
    std::string_view offIcon;
    std::uint32_t command;
};

class LayoutLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(LayoutLookup, FindsTheRowOfTheLayout)
{
    const LookupCase& c = GetParam();
    const LayoutIconEntry* entry = FindLayoutIcon(c.layout);
    // Stops the test here, because the lines below read through the pointer.
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->offIcon, c.offIcon);
    EXPECT_EQ(entry->command, c.command);
}

// Layouts 0, 4, 9 and 10 have the command 13313 plus the layout; 22, 23 and 24 do not, so their
// commands must be looked up.
INSTANTIATE_TEST_SUITE_P(Rows, LayoutLookup,
                         ::testing::Values(LookupCase{0, "deskpart_full_off.ico", 13313},
                                           LookupCase{23, "deskpart_vert_split_right_2.ico", 13333},
                                           LookupCase{24, "deskpart_vert_split_left_2.ico", 13334},
                                           LookupCase{22, "deskpart_1_to_3_off.ico", 13324},
                                           LookupCase{4, "deskpart_4_split_off.ico", 13317},
                                           LookupCase{9, "deskpart_custom_off.ico", 13322},
                                           LookupCase{10, "deskpart_factory_default.ico", 13323}));

TEST(LayoutIconTable, LayoutsWithoutARowFindNothing)
{
    for (std::int32_t layout : {11, 17, 29, -1, -2}) {
        EXPECT_EQ(FindLayoutIcon(layout), nullptr) << layout;
    }
}

TEST(LayoutIconTable, LayoutsAndCommandsAreUniqueAndTheFirstElevenFollowTheirRule)
{
    auto rows = LayoutIconMenuRows();
    EXPECT_EQ(rows.size(), 22u);
    std::set<std::int32_t> layouts;
    std::set<std::uint32_t> commands;
    for (const LayoutIconEntry& entry : rows) {
        // The insert reports false for a value already present, which exposes a duplicate.
        EXPECT_TRUE(layouts.insert(entry.layout).second) << entry.layout;
        EXPECT_TRUE(commands.insert(entry.command).second) << entry.command;
        if (entry.layout <= FactoryDefaultLayout) {
            // For example, layout 4 must have 13313 + 4 = 13317.
            EXPECT_EQ(entry.command, 13313u + static_cast<std::uint32_t>(entry.layout));
        }
    }
    // The closing entry is not a menu row: for layout -1 the rule above would demand 13312, not 0.
    EXPECT_EQ(LayoutIconTable.back().layout, -1);
    EXPECT_EQ(LayoutIconTable.back().command, 0u);
    EXPECT_EQ(FindLayoutIcon(CustomLayout)->onIcon, "deskpart_custom_on.ico");
}

} // namespace
} // namespace Lumira
