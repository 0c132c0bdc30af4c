/*
 * Exercises the pure lookups over a list of active display records: turning a small number into a
 * display id, and folding clones into single screens.
 */
#include "Vistrel/plugins/displays/DisplayQueries.h"

#include <gtest/gtest.h>

namespace Lumira {
namespace {

DisplayInfo Record(std::uint32_t id, std::list<std::uint32_t> clones = {})
{
    DisplayInfo record;
    record.displayId = id;
    record.active = true;
    // Has to be read before the next line moves the list away.
    record.inCloneGroup = !clones.empty();
    record.cloneMembers = std::move(clones);
    return record;
}

TEST(DisplayQueriesTest, NumbersBelowTheIdRangeCountActiveDisplays)
{
    const std::vector<DisplayInfo> active{Record(0x10001), Record(0x10002)};
    struct Case {
        std::uint32_t asked;
        std::uint32_t resolved;
    };
    // 1 and 2 pick by position; 0 and the too large 3 give the current display, 0x10002. The id
    // 0x20001 is returned unchanged although no active record has it.
    for (const Case c : {Case{0, 0x10002}, Case{1, 0x10001}, Case{2, 0x10002}, Case{3, 0x10002}, Case{0x20001, 0x20001}}) {
        EXPECT_EQ(DisplayQueries::ResolveDisplay(active, 0x10002, c.asked), c.resolved) << c.asked;
    }
}

TEST(DisplayQueriesTest, ClonesAreOneScreenNamedByTheLowerId)
{
    const std::vector<DisplayInfo> active{Record(0x10001, {0x10001, 0x20001}), Record(0x10002), Record(0x20001, {0x10001, 0x20001})};
    EXPECT_EQ(DisplayQueries::GetScreenOf(active, 0x20001), 0x10001u);
    const auto screens = DisplayQueries::GetScreens(active);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].displayId, 0x10001u);
    EXPECT_EQ(screens[1].displayId, 0x10002u);
    // Screen numbers start at 1, yet 0 gives the first screen; a number past the end gives 0.
    EXPECT_EQ(DisplayQueries::GetScreenByNumber(screens, 0), 0x10001u);
    EXPECT_EQ(DisplayQueries::GetScreenByNumber(screens, 2), 0x10002u);
    EXPECT_EQ(DisplayQueries::GetScreenByNumber(screens, 3), 0u);
}

} // namespace
} // namespace Lumira
