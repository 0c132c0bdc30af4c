// Places and sizes at the ends of the 32-bit range, for one of this process's
// windows and for other applications' windows: every edge is held to the
// range, never wrapped, and the window still has a nearest monitor.
#include "Platform/desktop/tests/VirtualDesktopFixture.h"

#include "Platform/desktop/Painting.h"
#include "Platform/desktop/WindowPosition.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace DesktopTests {
namespace {

using namespace Platform;

constexpr LONG Max = std::numeric_limits<LONG>::max();
constexpr LONG Min = std::numeric_limits<LONG>::min();
constexpr const char* Primary = "\\\\.\\DISPLAY1";
constexpr const char* Second = "\\\\.\\DISPLAY2";

std::vector<LONG> Edges(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

struct Move {
    const char* name;
    RECT from;
    int x;
    int y;
    int width;
    int height;
    UINT flags;
    RECT placed;
    const char* monitor; // the nearest one
};

class WindowEdgeTest : public VirtualDesktopTest {
protected:
    WindowEdgeTest()
    {
        EXPECT_NE(RegisterClassWith("EdgeClass"), 0);
        // A taskbar along the top: a placement's workspace starts 40 pixels down.
        EXPECT_TRUE(SetWindowPos(taskbar_, nullptr, 0, 0, 1920, 40, SWP_NOZORDER));
    }

    static RECT Rect(HWND hwnd)
    {
        RECT rect{};
        EXPECT_TRUE(GetWindowRect(hwnd, &rect));
        return rect;
    }

    static void Check(HWND hwnd, const Move& m)
    {
        SCOPED_TRACE(m.name);
        const RECT& f = m.from;
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, f.left, f.top, f.right - f.left, f.bottom - f.top, SWP_NOZORDER));
        ASSERT_TRUE(SetWindowPos(hwnd, nullptr, m.x, m.y, m.width, m.height, SWP_NOZORDER | m.flags));
        EXPECT_EQ(Edges(Rect(hwnd)), Edges(m.placed));
        EXPECT_EQ(Device(MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST)), m.monitor);
    }

    // Placed at `normal` (workspace coordinates), the window is at `placed`
    // and reads back `back`.
    static void CheckPlacement(HWND hwnd, const RECT& normal, const RECT& placed, const RECT& back)
    {
        WINDOWPLACEMENT placement;
        ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
        placement.rcNormalPosition = normal;
        placement.showCmd = SW_SHOWNORMAL;
        ASSERT_TRUE(SetWindowPlacement(hwnd, &placement));
        EXPECT_EQ(Edges(Rect(hwnd)), Edges(placed));
        ASSERT_TRUE(GetWindowPlacement(hwnd, &placement));
        EXPECT_EQ(Edges(placement.rcNormalPosition), Edges(back));
    }
};

TEST_F(WindowEdgeTest, OurWindowsEdgesAreHeldToTheRange)
{
    // The least int itself is CW_USEDEFAULT.
    const HWND hwnd = CreateWindowEx(0, "EdgeClass", "", WS_POPUP, Max - 5, Min + 1, 100, 100, nullptr, nullptr,
                                     nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    EXPECT_EQ(Edges(Rect(hwnd)), Edges(RECT{Max - 5, Min + 1, Max, Min + 101}));

    const RECT from{10, 20, 330, 260};
    const Move moves[] = {
        {"moved past the right", from, Max, 0, 0, 0, SWP_NOSIZE, {Max, 0, Max, 240}, Second},
        {"moved to the least", from, Min, Min, 0, 0, SWP_NOSIZE, {Min, Min, Min + 320, Min + 240}, Primary},
        {"sized past the right", {Max - 10, Max - 10, Max - 5, Max - 5}, 0, 0, Max, Max, SWP_NOMOVE,
         {Max - 10, Max - 10, Max, Max}, Second},
        {"sized below the least", {Min, Min, Min + 320, Min + 240}, 0, 0, -1, -1, SWP_NOMOVE, {Min, Min, Min, Min},
         Primary},
        {"both at the least", from, Min, Min, Min, Min, 0, {Min, Min, Min, Min}, Primary},
        {"a negative size within the range", from, 0, 0, -1, 1, 0, {0, 0, -1, 1}, Primary},
    };
    for (const Move& m : moves) {
        Check(hwnd, m);
    }
    CheckPlacement(hwnd, RECT{0, Max - 10, 100, Max}, RECT{0, Max, 100, Max}, RECT{0, Max - 40, 100, Max - 40});
    // Wider and taller than a LONG holds: placed as given, with the largest client area there is.
    CheckPlacement(hwnd, RECT{Min, Min, Max, Max}, RECT{Min, Min + 40, Max, Max}, RECT{Min, Min, Max, Max - 40});
    RECT client{};
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(Edges(client), Edges(RECT{0, 0, Max, Max}));
    DestroyWindow(hwnd);
}

TEST_F(WindowEdgeTest, OtherApplicationsWindowsKeepTheirTrackSizesWithinTheRange)
{
    const RECT from{100, 100, 900, 700};
    // Notepad is at least 500 x 400; the DPI-unaware window 750 x 600 at 144 DPI.
    const Move moves[] = {
        {"moved past the right", from, Max, Max, 0, 0, SWP_NOSIZE, {Max, Max, Max, Max}, Second},
        {"sized below the least", from, Min, Min, -1, -1, 0, {Min, Min, Min + 500, Min + 400}, Primary},
        {"sized past the right", from, 100, 100, Max, Max, 0, {100, 100, Max, Max}, Second},
    };
    for (const Move& m : moves) {
        Check(notepad_, m);
    }
    Check(legacy_, {"unaware by the right end", {2000, 100, 2750, 700}, Max - 100, 0, 100, 200, 0,
                    {Max - 100, 0, Max, 600}, Second});

    CheckPlacement(notepad_, RECT{0, Max - 10, 100, Max}, RECT{0, Max, 500, Max}, RECT{0, Max - 40, 500, Max - 40});
    // Wider and taller than a LONG holds: the largest size there is, from the top left.
    CheckPlacement(notepad_, RECT{Min, Min, Max, Max}, RECT{Min, Min + 40, -1, 39}, RECT{Min, Min, -1, -1});
}

} // namespace
} // namespace DesktopTests
