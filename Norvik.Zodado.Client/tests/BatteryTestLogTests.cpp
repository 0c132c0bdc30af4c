/*
 * Checks that Diagnostics and BatteryTestDecode append to the same log file, that each call puts
 * its own time stamp in front, and that a failed append reaches a direct caller as
 * BatteryTestLogError.
 */
#include "Norvik.Zodado.Client/tests/BatteryTestSupport.h"

#include "Norvik.Zodado.Client/batterytest/BatteryTestDecode.h"

namespace Norvik::Zodado::Client::Testing {
namespace {

using SDKs::KrelSDK::Helper::BatteryTestDecode;
using SDKs::KrelSDK::Helper::BatteryTestLogError;

class BatteryTestLogTest : public BatteryTestFixture {};

TEST_F(BatteryTestLogTest, EntriesCarryTheLocalTimeOfTheCultureAndAreOnlyAppended)
{
    EXPECT_FALSE(std::filesystem::exists(LogPath()));
    EXPECT_TRUE(Diagnostics().BatteryTestWriteLog("first\n"));
    SetLocalTime({2024, 3, 2, 9, 0, 0});
    EXPECT_TRUE(BatteryTestDecode().BatteryTestWriteLog("no line feed"));
    EXPECT_TRUE(Diagnostics().BatteryTestWriteLog("runs on\n"));
    // The writer adds no line feed of its own, so the third stamp follows the second message on
    // the same line.
    EXPECT_EQ(LogText(), "2024-03-02 2:05:09 PM: first\n"
                         "2024-03-02 9:00:00 AM: no line feed"
                         "2024-03-02 9:00:00 AM: runs on\n");
}

TEST_F(BatteryTestLogTest, AFailedAppendIsAnErrorOfTheWriter)
{
    MakeLogUnwritable();
    // Both writers must throw here; the full battery test turns the same condition into false.
    EXPECT_THROW(Diagnostics().BatteryTestWriteLog("lost\n"), BatteryTestLogError);
    EXPECT_THROW(BatteryTestDecode().BatteryTestWriteLog("lost\n"), BatteryTestLogError);
}

} // namespace
} // namespace Norvik::Zodado::Client::Testing
