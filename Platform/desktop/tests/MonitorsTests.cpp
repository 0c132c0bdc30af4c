/*
 * Checks the default layout of two monitors side by side, whose shared edge is at x = 1920. Points
 * and rectangles are turned into monitor handles and then into device names, and the flag passed
 * decides what a place outside both monitors gives: null, the nearest or the primary one.
 */
#include "Platform/desktop/Monitors.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <vector>

namespace Platform {
namespace {

class MonitorsTest : public Testing::PlatformTest {};

TEST_F(MonitorsTest, TheDefaultMachineHasTwoDesktopMonitors)
{
    std::vector<std::string> devices;
    ASSERT_TRUE(EnumDisplayMonitors(
        nullptr, nullptr,
        [&](HMONITOR m, HDC, RECT*, LPARAM) {
            MONITORINFOEXA info;
            EXPECT_TRUE(GetMonitorInfoA(m, &info));
            // The star marks the primary monitor, so one comparison covers the names, their order
            // and the flag. Returning TRUE keeps the enumeration going.
            devices.push_back(info.szDevice + ((info.dwFlags & MONITORINFOF_PRIMARY) ? "*" : ""));
            return TRUE;
        },
        0));
    EXPECT_EQ(devices, (std::vector<std::string>{"\\\\.\\DISPLAY1*", "\\\\.\\DISPLAY3"}));
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
}

TEST_F(MonitorsTest, MonitorFromPointFollowsItsFlags)
{
    MONITORINFOEXA info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({2000, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY3");
    // Left of and above both monitors, so this flag gives null.
    EXPECT_EQ(MonitorFromPoint({-50, -50}, MONITOR_DEFAULTTONULL), nullptr);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({9000, 10}, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY3");
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({9000, 10}, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY1");
    // The right and bottom edges belong to the next monitor.
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({1920, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY3");
    // A made-up handle is refused rather than followed.
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x42), &info));
}

TEST_F(MonitorsTest, MonitorFromRectTakesTheMonitorItOverlapsMost)
{
    // Turns a handle into a name that reads well in a failed check, with "none" where no
    // information is available.
    const auto device = [](HMONITOR monitor) {
        MONITORINFOEXA info;
        return GetMonitorInfoA(monitor, &info) ? info.szDevice : std::string("none");
    };
    // Split at 1920, this rectangle has 120 columns on the left monitor and 80 on the right; the
    // next one has 70 and 180.
    const RECT mostlyLeft{1800, 0, 2000, 100};
    const RECT mostlyRight{1850, 0, 2100, 100};
    const RECT outside{9000, 10, 9100, 20};
    EXPECT_EQ(device(MonitorFromRect(&mostlyLeft, MONITOR_DEFAULTTONULL)), "\\\\.\\DISPLAY1");
    EXPECT_EQ(device(MonitorFromRect(&mostlyRight, MONITOR_DEFAULTTONULL)), "\\\\.\\DISPLAY3");
    EXPECT_EQ(MonitorFromRect(&outside, MONITOR_DEFAULTTONULL), nullptr);
    EXPECT_EQ(device(MonitorFromRect(&outside, MONITOR_DEFAULTTONEAREST)), "\\\\.\\DISPLAY3");
    EXPECT_EQ(device(MonitorFromRect(&outside, MONITOR_DEFAULTTOPRIMARY)), "\\\\.\\DISPLAY1");
    // Without a rectangle there is no place to measure from, so even the nearest flag gives null.
    EXPECT_EQ(MonitorFromRect(nullptr, MONITOR_DEFAULTTONEAREST), nullptr);
}

} // namespace
} // namespace Platform
