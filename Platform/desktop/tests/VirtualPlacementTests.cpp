/*
 * Checks how another application's window takes a new place: its minimum size, its normal
 * rectangle while maximised or minimised, and the shift between workspace and screen coordinates.
 * Place writes through SetWindowPlacement, while Placement and Rect read the result back in
 * workspace and in screen coordinates. The two agree as long as the taskbar is at the bottom, and
 * part once it is at the top. The last test drops the held desktop to show that a placement
 * reaches the file.
 */
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include "Platform/desktop/WindowPosition.h"

#include <gtest/gtest.h>

namespace DesktopTests {
namespace {

using namespace Platform;

class VirtualPlacementTest : public VirtualDesktopTest {
protected:
    static WINDOWPLACEMENT Placement(HWND hwnd)
    {
        WINDOWPLACEMENT placement;
        EXPECT_TRUE(GetWindowPlacement(hwnd, &placement));
        return placement;
    }

    static RECT Rect(HWND hwnd)
    {
        RECT rect;
        EXPECT_TRUE(GetWindowRect(hwnd, &rect));
        return rect;
    }

    // Starts from the window's present placement, so the fields not set here go back as they were.
    // The rectangle is in workspace coordinates, except for a tool window.
    static void Place(HWND hwnd, RECT normal, UINT showCmd = SW_RESTORE)
    {
        WINDOWPLACEMENT placement = Placement(hwnd);
        placement.rcNormalPosition = normal;
        placement.showCmd = showCmd;
        EXPECT_TRUE(SetWindowPlacement(hwnd, &placement));
    }
};

TEST_F(VirtualPlacementTest, APlacementTakesTheSizeTheWindowAllows)
{
    struct Case {
        const char* name;
        HWND window;
        RECT asked;
        RECT placed;
    };
    // Left and top are kept, and a side that is too short is lengthened to the right or downwards.
    // For the unaware window the minimum of 500 x 400 becomes 750 x 600, so a left of 1920 gives a
    // right of 2670. The first rectangle runs 7 pixels onto the second monitor and is not cut.
    const Case cases[] = {
        {"a cell of Notepad's own size", notepad_, {954, 0, 1927, 1047}, {954, 0, 1927, 1047}},
        {"below the minimum track size", notepad_, {0, 0, 300, 200}, {0, 0, 500, 400}},
        // The minimum of a DPI-unaware process is in 96-DPI pixels: 1.5 times that at 144 DPI.
        {"unaware at 144 DPI", legacy_, {1920, 0, 2220, 200}, {1920, 0, 2670, 600}},
        {"unaware at 96 DPI", legacy_, {0, 0, 300, 200}, {0, 0, 500, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The monitor that counts is the one asked for, not the one the window is on: the legacy
        // window starts out on the 144-DPI monitor and gets the unscaled minimum when it is sent
        // to {0, 0}.
        Place(c.window, c.asked);
        EXPECT_EQ(Placement(c.window).rcNormalPosition, c.placed);
        EXPECT_EQ(Rect(c.window), c.placed);
    }
    RECT moved = Rect(notepad_);
    // SetWindowPos keeps to the minimum too: 100 x 100 at {10, 20} becomes 500 x 400 and ends at
    // {510, 420}.
    ASSERT_TRUE(SetWindowPos(notepad_, nullptr, 10, 20, 100, 100, SWP_NOZORDER));
    moved = Rect(notepad_);
    EXPECT_EQ(moved, (RECT{10, 20, 510, 420}));
    ASSERT_TRUE(SetWindowPos(notepad_, nullptr, 40, 50, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    EXPECT_EQ(Rect(notepad_), (RECT{40, 50, 540, 450}));
}

TEST_F(VirtualPlacementTest, MaximisedAndMinimisedWindowsKeepTheirNormalRectangle)
{
    Place(notepad_, RECT{100, 100, 900, 700}, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(notepad_));
    // Maximised means the work area, so the bottom is 1040 and the taskbar stays uncovered.
    EXPECT_EQ(Rect(notepad_), (RECT{0, 0, 1920, 1040}));
    EXPECT_EQ(Placement(notepad_).showCmd, static_cast<UINT>(SW_SHOWMAXIMIZED));
    EXPECT_EQ(Placement(notepad_).rcNormalPosition, (RECT{100, 100, 900, 700}));

    Place(notepad_, RECT{100, 100, 900, 700}, SW_SHOWMINIMIZED);
    EXPECT_TRUE(IsIconic(notepad_));
    EXPECT_FALSE(IsZoomed(notepad_));
    // A minimised window still belongs to the monitor of its normal place.
    EXPECT_EQ(Device(MonitorFromWindow(notepad_, MONITOR_DEFAULTTONULL)), "\\\\.\\DISPLAY1");
    EXPECT_EQ(Placement(notepad_).rcNormalPosition, (RECT{100, 100, 900, 700}));
}

TEST_F(VirtualPlacementTest, PlacementsAreInWorkspaceCoordinatesButAToolWindowsAreNot)
{
    // A taskbar along the top moves the workspace's origin down by its height.
    ASSERT_TRUE(SetWindowPos(taskbar_, nullptr, 0, 0, 1920, 40, SWP_NOZORDER));
    MONITORINFOEXA info;
    ASSERT_TRUE(GetMonitorInfoA(MonitorFromWindow(notepad_, MONITOR_DEFAULTTONULL), &info));
    EXPECT_EQ(info.rcWork, (RECT{0, 40, 1920, 1080}));
    // Screen to workspace takes off the 40 pixels: 100 becomes 60 and 700 becomes 660. Place below
    // goes the other way, and a top of 0 lands at 40.
    EXPECT_EQ(Placement(notepad_).rcNormalPosition, (RECT{100, 60, 900, 660}));
    Place(notepad_, RECT{0, 0, 800, 600});
    EXPECT_EQ(Rect(notepad_), (RECT{0, 40, 800, 640}));

    // The call returns the old extended style, which is 0 for the dialog.
    ASSERT_TRUE(SetWindowLongPtr(dialog_, GWL_EXSTYLE, WS_EX_TOOLWINDOW) == 0);
    // For a tool window the top stays 200; taking off the taskbar's height would have made it 160.
    EXPECT_EQ(Placement(dialog_).rcNormalPosition, (RECT{300, 200, 780, 560}));
}

TEST_F(VirtualPlacementTest, ChangesAreWrittenForTheOtherProcessesOfTheRoot)
{
    Place(notepad_, RECT{954, 0, 1927, 1047});
    ResetCurrentDesktop(); // as another process reads the file
    EXPECT_EQ(Rect(notepad_), (RECT{954, 0, 1927, 1047}));
    EXPECT_EQ(Device(MonitorFromWindow(legacy_, MONITOR_DEFAULTTONULL)), "\\\\.\\DISPLAY2");
    const HWND gone = Handle(kVirtualWindowFirst + 0x100000);
    EXPECT_FALSE(SetWindowPos(gone, nullptr, 0, 0, 1, 1, SWP_NOZORDER));
    WINDOWPLACEMENT placement;
    EXPECT_FALSE(GetWindowPlacement(gone, &placement));
    EXPECT_EQ(MonitorFromWindow(gone, MONITOR_DEFAULTTONULL), nullptr);
}

} // namespace
} // namespace DesktopTests
