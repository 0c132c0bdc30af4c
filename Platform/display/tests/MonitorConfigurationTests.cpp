/*
 * Follows the route to a monitor's controls: a desktop point gives a monitor, the monitor gives a
 * physical monitor handle, and the handle takes reads and writes of control codes. The tests use
 * the fixture's default machine, with a panel at the desktop origin that does not answer and an
 * external monitor to its right that does. Waiting times are read from the test clock. The last
 * test looks at the display modes of the same machine.
 */
#include "Platform/display/MonitorConfiguration.h"

#include "Platform/desktop/Monitors.h"
#include "Platform/display/DdcCiBus.h"
#include "Platform/display/DisplaySettings.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

namespace Platform {
namespace {

class MonitorConfigurationTest : public Testing::PlatformTest {
protected:
    // Starts each test with a fresh bus, so that nothing sent by an earlier test affects replies
    // or waiting times.
    void SetUp() override { ResetDdcCiBus(); }

    HANDLE PhysicalAt(POINT point)
    {
        // A point outside the monitors gives null and not the nearest one, so a wrong coordinate
        // shows up as a failure.
        HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONULL);
        DWORD count = 0;
        EXPECT_TRUE(GetNumberOfPhysicalMonitorsFromHMONITOR(monitor, &count));
        // The next call passes room for exactly one entry, so the count has to be one.
        EXPECT_EQ(count, 1u);
        PHYSICAL_MONITOR physical;
        EXPECT_TRUE(GetPhysicalMonitorsFromHMONITOR(monitor, 1, &physical));
        return physical.hPhysicalMonitor;
    }
};

TEST_F(MonitorConfigurationTest, ReadsAndSetsControlsOfTheExternalMonitor)
{
    // The external monitor's source starts at x = 1920, so x = 2000 lies 80 pixels inside it.
    HANDLE external = PhysicalAt({2000, 100});
    MC_VCP_CODE_TYPE type;
    DWORD current = 0, maximum = 0;
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(external, 0x10, &type, &current, &maximum));
    EXPECT_EQ(current, 70u);
    EXPECT_EQ(maximum, 100u);
    ASSERT_TRUE(SetVCPFeature(external, 0x10, 33));
    ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(external, 0x10, &type, &current, &maximum));
    EXPECT_EQ(current, 33u);
    // A code this monitor does not support must fail, even though the handle is good and other
    // codes work.
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(external, 0x77, &type, &current, &maximum));
    EXPECT_TRUE(DestroyPhysicalMonitor(external));
}

TEST_F(MonitorConfigurationTest, CapabilityStringWholeAndItsLength)
{
    HANDLE external = PhysicalAt({2000, 100});
    const std::string expected = CurrentMachine()->FindMonitor("external")->ddc.capabilities;
    DWORD length = 0;
    ASSERT_TRUE(GetCapabilitiesStringLength(external, &length));
    // The length includes the terminating null, so a buffer of exactly this size is enough.
    EXPECT_EQ(length, expected.size() + 1);
    // Filled with x, so the terminator that c_str() stops at has to come from the call.
    std::string text(length, 'x');
    ASSERT_TRUE(CapabilitiesRequestAndCapabilitiesReply(external, text.data(), length));
    EXPECT_EQ(std::string(text.c_str()), expected);
    // One byte too few must fail and not give a shortened string.
    EXPECT_FALSE(CapabilitiesRequestAndCapabilitiesReply(external, text.data(), length - 1));
}

TEST_F(MonitorConfigurationTest, TheSilentPanelAndABadHandleFail)
{
    HANDLE panel = PhysicalAt({10, 10});
    DWORD current = 0, maximum = 0;
    // The type pointer may be null, as the successful reads further down show, so this failure
    // comes from the panel.
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(panel, 0x10, nullptr, &current, &maximum));
    EXPECT_FALSE(SetVCPFeature(reinterpret_cast<HANDLE>(0x1234), 0x10, 1));
    EXPECT_FALSE(DestroyPhysicalMonitor(nullptr));
}

TEST_F(MonitorConfigurationTest, CallsWaitOutTheMonitorsReadAndWriteTimes)
{
    struct Case {
        const char* name;
        int delayMs;
        Milliseconds read;
    };
    HANDLE external = PhysicalAt({2000, 100});
    // The monitor's own delay is added to the read time, 40 + 20 = 60 ms, while the write time
    // stays at 50 ms in both cases.
    for (const Case c : {Case{"default monitor", 0, Milliseconds(40)}, Case{"slower monitor", 20, Milliseconds(60)}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            UpdateCurrentMachine([&](SimulatedMachine& m) { m.FindMonitor("external")->ddc.delayMs = c.delayMs; }));
        DWORD current = 0, maximum = 0;
        ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(external, 0xDF, nullptr, &current, &maximum));
        // The last recorded sleep belongs to the call just made, so it must be checked before
        // another call adds its own.
        EXPECT_EQ(TestClock().Sleeps().back(), c.read);
        ASSERT_TRUE(SetVCPFeature(external, 0x10, 20));
        EXPECT_EQ(TestClock().Sleeps().back(), Milliseconds(50));
        // Back to back: the write time has passed when the call returned.
        ASSERT_TRUE(SetVCPFeature(external, 0x10, 21));
        ASSERT_TRUE(GetVCPFeatureAndVCPFeatureReply(external, 0x10, nullptr, &current, &maximum));
        EXPECT_EQ(current, 21u);
    }
}

TEST_F(MonitorConfigurationTest, AResultCodeOrAForeignEchoIsAFailedRead)
{
    HANDLE external = PhysicalAt({2000, 100});
    DWORD current = 0, maximum = 0;
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) { m.FindMonitor("external")->ddc.resultCode = 1; }));
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(external, 0x10, nullptr, &current, &maximum));
    ASSERT_TRUE(UpdateCurrentMachine([](SimulatedMachine& m) {
        // Cleared again, so that the second failure can come only from the echo.
        m.FindMonitor("external")->ddc.resultCode = 0;
        m.FindMonitor("external")->ddc.foreignEcho = true;
    }));
    EXPECT_FALSE(GetVCPFeatureAndVCPFeatureReply(external, 0x10, nullptr, &current, &maximum));
}

TEST_F(MonitorConfigurationTest, CurrentSettingsOfTheSources)
{
    DEVMODEA mode;
    ASSERT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY3", ENUM_CURRENT_SETTINGS, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 2560u);
    EXPECT_EQ(mode.dmPelsHeight, 1440u);
    // The position is the source's origin on the desktop, not an offset within the monitor.
    EXPECT_EQ(mode.dmPosition, (POINT{1920, 0}));
    EXPECT_EQ(mode.dmDisplayFrequency, 60u);
    // This source drives no monitor, so it has no current mode to report.
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY2", ENUM_CURRENT_SETTINGS, &mode));
    // Without a mode list the source offers its current mode only; the
    // external monitor's source offers its list.
    EXPECT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 0, &mode));
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY1", 1, &mode));
    // Four modes are offered, so index 3 is the last and index 4 must fail.
    EXPECT_TRUE(EnumDisplaySettingsA("\\\\.\\DISPLAY3", 3, &mode));
    EXPECT_EQ(mode.dmPelsWidth, 1280u);
    EXPECT_FALSE(EnumDisplaySettingsA("\\\\.\\DISPLAY3", 4, &mode));
}

} // namespace
} // namespace Platform
