/*
 * Checks that the workstation query reports the simulated machine's version and refuses bad
 * arguments with its own return codes, not through the last error.
 */
#include "Platform/modules/WorkstationInfo.h"

#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class WorkstationInfoTest : public Testing::PlatformTest {};

TEST_F(WorkstationInfoTest, LevelTwoHundredAndTwoGivesTheMachinesVersion)
{
    std::unique_ptr<WKSTA_INFO_102> info;
    ASSERT_EQ(NetWkstaGetInfo(nullptr, 102, &info), NERR_Success);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->wki102_platform_id, PLATFORM_ID_NT);
    EXPECT_EQ(info->wki102_ver_major, 10u);
    EXPECT_EQ(info->wki102_ver_minor, 0u);

    // Changed between two queries, to show that each call reads the machine afresh.
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& machine) {
        machine.os.major = 6;
        machine.os.minor = 3;
    }));
    // The same pointer is passed again, so the new result must replace the old structure.
    ASSERT_EQ(NetWkstaGetInfo(nullptr, 102, &info), NERR_Success);
    EXPECT_EQ(info->wki102_ver_major, 6u);
    EXPECT_EQ(info->wki102_ver_minor, 3u);

    std::unique_ptr<WKSTA_INFO_102> none;
    EXPECT_EQ(NetWkstaGetInfo(nullptr, 100, &none), ERROR_INVALID_LEVEL);
    EXPECT_EQ(none, nullptr);
    // The level is valid here, so the null output pointer alone causes the error.
    EXPECT_EQ(NetWkstaGetInfo(nullptr, 102, nullptr), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace Platform
