/*
 * Checks what follows from the monitors and processes of the fixture's desktop: work areas, DPI,
 * awareness, the loadable DPI functions and theme transparency. Nothing is set on a monitor
 * directly. The tests move or hide windows, or edit the desktop through UpdateCurrentDesktop, and
 * then ask the query functions again, which must answer from the new state. The same window can
 * give different DPI values as its monitor or its process's awareness changes.
 */
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include "Platform/desktop/DpiAwareness.h"
#include "Platform/desktop/ProcessImages.h"
#include "Platform/desktop/Themes.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/modules/ModuleLoader.h"

#include <gtest/gtest.h>

namespace DesktopTests {
namespace {

using namespace Platform;

class VirtualMonitorsTest : public VirtualDesktopTest {
protected:
    // MONITOR_DEFAULTTONULL keeps a point that lies off the monitors from being quietly answered
    // with the primary one.
    static RECT Work(POINT point)
    {
        MONITORINFOEXA info;
        EXPECT_TRUE(GetMonitorInfoA(MonitorFromPoint(point, MONITOR_DEFAULTTONULL), &info));
        return info.rcWork;
    }
};

TEST_F(VirtualMonitorsTest, TheWorkAreaLeavesOutTheTaskbarOnWhicheverEdgeItIs)
{
    EXPECT_EQ(Work({10, 10}), (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(Work({2000, 10}), (RECT{1920, 0, 3840, 1080}));
    RECT primary;
    // This query names no monitor and answers for the primary one.
    ASSERT_TRUE(SystemParametersInfo(SPI_GETWORKAREA, 0, &primary, 0));
    EXPECT_EQ(primary, (RECT{0, 0, 1920, 1040}));

    struct Case {
        const char* edge;
        RECT bar;
        RECT work;
    };
    // The work area is the monitor less the strip the bar takes along its edge: a bar 48 high at
    // the top moves the work area's top to 48, and one from 1858 to 1920 on the right ends it at
    // 1858. A bar that touches no edge takes nothing away.
    const Case cases[] = {
        {"top", {0, 0, 1920, 48}, {0, 48, 1920, 1080}},
        {"left", {0, 0, 62, 1080}, {62, 0, 1920, 1080}},
        {"right", {1858, 0, 1920, 1080}, {0, 0, 1858, 1080}},
        {"floating, docked nowhere", {500, 500, 700, 540}, {0, 0, 1920, 1080}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        // The work area is worked out from where the bar is now, so a case need not undo the one
        // before. The desktop is given a real move, not a setting.
        ASSERT_TRUE(SetWindowPos(taskbar_, nullptr, c.bar.left, c.bar.top, c.bar.right - c.bar.left,
                                 c.bar.bottom - c.bar.top, SWP_NOZORDER));
        EXPECT_EQ(Work({10, 10}), c.work);
    }
    ASSERT_TRUE(SetWindowPos(taskbar_, nullptr, 0, 1040, 1920, 40, SWP_NOZORDER));
    EXPECT_EQ(Work({10, 10}), (RECT{0, 0, 1920, 1040}));
    // A hidden bar takes no room, even though its rectangle still lies along the bottom edge.
    ShowWindow(taskbar_, SW_HIDE);
    EXPECT_EQ(Work({10, 10}), (RECT{0, 0, 1920, 1080}));
}

TEST_F(VirtualMonitorsTest, EachMonitorHasItsOwnDpiAndEachProcessItsAwareness)
{
    UINT x = 0;
    UINT y = 0;
    ASSERT_EQ(GetDpiForMonitor(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL), MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 96u);
    ASSERT_EQ(GetDpiForMonitor(MonitorFromPoint({2000, 10}, MONITOR_DEFAULTTONULL), MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 144u);
    EXPECT_EQ(y, 144u);
    // The first of these two fails for a handle that is no monitor, the second for a DPI type past
    // the last one, MDT_RAW_DPI, which is 2.
    EXPECT_EQ(GetDpiForMonitor(reinterpret_cast<HMONITOR>(0x42), MDT_EFFECTIVE_DPI, &x, &y), E_INVALIDARG);
    EXPECT_EQ(GetDpiForMonitor(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONULL), 3, &x, &y), E_INVALIDARG);

    int awareness = -1;
    HANDLE unaware = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, kUnawareId);
    HANDLE aware = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, kNotepadId);
    ASSERT_EQ(GetProcessDpiAwareness(unaware, &awareness), S_OK);
    EXPECT_EQ(awareness, PROCESS_DPI_UNAWARE);
    ASSERT_EQ(GetProcessDpiAwareness(aware, &awareness), S_OK);
    EXPECT_EQ(awareness, PROCESS_PER_MONITOR_DPI_AWARE);
    EXPECT_TRUE(CloseHandle(unaware));
    // The same query succeeded above; closing the handle is what makes it fail.
    EXPECT_EQ(GetProcessDpiAwareness(unaware, &awareness), E_INVALIDARG);
    EXPECT_TRUE(CloseHandle(aware));

    // This process's awareness is set once.
    ASSERT_EQ(GetProcessDpiAwareness(nullptr, &awareness), S_OK);
    // A null process handle asks about the calling process, which starts out unaware.
    EXPECT_EQ(awareness, PROCESS_DPI_UNAWARE);
    EXPECT_EQ(SetProcessDpiAwareness(PROCESS_PER_MONITOR_DPI_AWARE), S_OK);
    EXPECT_EQ(SetProcessDpiAwareness(PROCESS_SYSTEM_DPI_AWARE), E_ACCESSDENIED);
    // Reports success although it changes nothing: the awareness set first is still there in the
    // check below.
    EXPECT_TRUE(SetProcessDPIAware());
    ASSERT_EQ(GetProcessDpiAwareness(nullptr, &awareness), S_OK);
    EXPECT_EQ(awareness, PROCESS_PER_MONITOR_DPI_AWARE);
}

TEST_F(VirtualMonitorsTest, AProcessMayDenyTheAwarenessQueryWhileItsWindowsKeepTheirDpi)
{
    ASSERT_TRUE(UpdateCurrentDesktop([](VirtualDesktop& desktop) {
        for (DesktopProcess& process : desktop.processes) {
            // Assigns the comparison's result, so the flag is set for Notepad and cleared for the
            // rest.
            process.dpiAwarenessDenied = process.id == kNotepadId;
        }
    }));
    // As every other process of the root reads it.
    ResetCurrentDesktop();
    ASSERT_TRUE(CurrentDesktop()->FindProcess(kNotepadId)->dpiAwarenessDenied);

    HANDLE notepad = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, kNotepadId);
    ASSERT_NE(notepad, nullptr);
    // 7 is no awareness value. Finding it again after the refusal shows that the output was left
    // alone.
    int awareness = 7;
    EXPECT_EQ(GetProcessDpiAwareness(notepad, &awareness), E_ACCESSDENIED);
    EXPECT_EQ(awareness, 7);
    EXPECT_TRUE(CloseHandle(notepad));
    // Per-monitor aware all the same: the window on the 144-DPI screen says so.
    ASSERT_TRUE(SetWindowPos(notepad_, nullptr, 2000, 100, 800, 600, SWP_NOZORDER));
    // The window's left edge at 2000 puts all its 800 pixels on the second monitor, which runs
    // from 1920 to 3840. The refusal covers the query about the process, not the DPI worked out
    // from it.
    EXPECT_EQ(GetDpiForWindow(notepad_), 144u);
}

TEST_F(VirtualMonitorsTest, AWindowsDpiFollowsItsProcessesAwareness)
{
    // SWP_NOSIZE makes the two zeros ignored, so the window keeps its 800 x 600 and lies wholly on
    // the second monitor.
    ASSERT_TRUE(SetWindowPos(notepad_, nullptr, 2000, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(GetDpiForWindow(notepad_), 144u);
    EXPECT_EQ(GetDpiForWindow(legacy_), 96u); // unaware: always 96
    // The dialog did not move along with its owner and is still on the primary monitor.
    EXPECT_EQ(GetDpiForWindow(dialog_), 96u);
    ASSERT_TRUE(UpdateCurrentDesktop([](VirtualDesktop& desktop) {
        for (auto& p : desktop.processes) {
            if (p.id == kNotepadId) {
                p.dpiAwareness = PROCESS_SYSTEM_DPI_AWARE;
            }
        }
    }));
    // System aware: the primary monitor's DPI wherever it is.
    EXPECT_EQ(GetDpiForWindow(notepad_), 96u);
    // A handle with no window behind it gives 0, which is no DPI; callers that divide by the
    // result need to check for it.
    EXPECT_EQ(GetDpiForWindow(Handle(kVirtualWindowFirst + 0x100000)), 0u);
}

TEST_F(VirtualMonitorsTest, TheDpiModulesAreFoundByNameOnceInstalled)
{
    // Has to come before the installs, since it shows that the module is not found without them.
    EXPECT_EQ(LoadLibrary("Shcore.dll", LoadScope::SystemFolder), nullptr);
    InstallShcoreModule();
    InstallUser32Module();
    InstallShcoreModule(); // twice does no harm
    HMODULE shcore = LoadLibrary("Shcore.dll", LoadScope::SystemFolder);
    HMODULE user32 = LoadLibrary("User32.dll", LoadScope::SystemFolder);
    ASSERT_NE(shcore, nullptr);
    ASSERT_NE(user32, nullptr);
    using GetDpiForMonitorFunction = HRESULT (*)(HMONITOR, int, UINT*, UINT*);
    using GetDpiForWindowFunction = UINT (*)(HWND);
    // GetProcAddress knows nothing of signatures. The aliases above must match the installed
    // functions exactly, or the calls through them are undefined.
    auto forMonitor = reinterpret_cast<GetDpiForMonitorFunction>(GetProcAddress(shcore, "GetDpiForMonitor"));
    auto forWindow = reinterpret_cast<GetDpiForWindowFunction>(GetProcAddress(user32, "GetDpiForWindow"));
    ASSERT_NE(forMonitor, nullptr);
    ASSERT_NE(forWindow, nullptr);
    EXPECT_NE(GetProcAddress(shcore, "GetProcessDpiAwareness"), nullptr);
    UINT x = 0;
    UINT y = 0;
    // This asks about the monitor and gives 144, while GetDpiForWindow gives 96 for the same
    // window, whose process is unaware.
    EXPECT_EQ(forMonitor(MonitorFromWindow(legacy_, MONITOR_DEFAULTTONEAREST), MDT_EFFECTIVE_DPI, &x, &y), S_OK);
    EXPECT_EQ(x, 144u);
    EXPECT_EQ(forWindow(notepad_), 96u);
    // The loader's knob takes a function away, as on an older system.
    SetFunctionAbsentForTest("User32.dll", "GetDpiForWindow", true);
    // The module stays loaded while the one name is gone, so a caller has to test the function
    // pointer as well as the module.
    EXPECT_EQ(GetProcAddress(user32, "GetDpiForWindow"), nullptr);
    FreeLibrary(shcore);
    FreeLibrary(user32);
}

TEST_F(VirtualMonitorsTest, TheThemesFrameTransparencyIsTheDesktopsKnob)
{
    HTHEME theme = OpenThemeData(notepad_, "WINDOW");
    ASSERT_NE(theme, nullptr);
    EXPECT_TRUE(IsThemeBackgroundPartiallyTransparent(theme, WP_FRAME, 1));
    EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(theme, 1, 1));
    // The theme opened before the change answers differently after it: the knob is read at each
    // call, not when the theme is opened.
    ASSERT_TRUE(UpdateCurrentDesktop([](VirtualDesktop& desktop) { desktop.frameTransparent = false; }));
    EXPECT_FALSE(IsThemeBackgroundPartiallyTransparent(theme, WP_FRAME, 1));
    EXPECT_EQ(CloseThemeData(theme), S_OK);
    EXPECT_EQ(OpenThemeData(notepad_, "BUTTON"), nullptr);
    // A list of class names separated by semicolons is accepted, and so is a name in lower case.
    EXPECT_NE(OpenThemeData(notepad_, "Explorer::Tab;window"), nullptr);
    EXPECT_EQ(OpenThemeData(Handle(kVirtualWindowFirst + 0x100000), "WINDOW"), nullptr);
}

} // namespace
} // namespace DesktopTests
