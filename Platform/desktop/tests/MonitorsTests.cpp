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
    EXPECT_EQ(MonitorFromPoint({-50, -50}, MONITOR_DEFAULTTONULL), nullptr);
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({9000, 10}, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY3");
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({9000, 10}, MONITOR_DEFAULTTOPRIMARY), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY1");
    // The right and bottom edges belong to the next monitor.
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint({1920, 10}, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.szDevice, "\\\\.\\DISPLAY3");
    EXPECT_FALSE(GetMonitorInfoA(reinterpret_cast<HMONITOR>(0x42), &info));
}

} // namespace
} // namespace Platform
