/*
 * Checks which windows the partitioning may track and how a target rectangle is adjusted before a
 * window is placed. The adjusting functions change the rectangle they are given, so the
 * table-driven tests copy the target, call once and compare all four edges. Tests on the fixture
 * use its simulated desktop, where single system functions can be made absent to force a fallback;
 * the geometry tests need no window. Several tables use coordinates at the ends of the 32-bit
 * range, where a width no longer fits a LONG.
 */
#include "Vistrel/partition/WindowChecks.h"

#include "Platform/modules/ModuleLoader.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace Lumira::WindowChecks;

constexpr RECT kWork1{0, 0, 1920, 1040};
// Begins where the first area ends, so a result that forgot the screen's origin would show. The
// rows that pair legacy_ with it work at 144 DPI.
constexpr RECT kWork2{1920, 0, 3840, 1080};
// kMax - kMin is 4294967295, twice what a LONG can hold: widths and heights of such rectangles
// must be worked out in a wider type.
constexpr LONG kMax = std::numeric_limits<LONG>::max();
constexpr LONG kMin = std::numeric_limits<LONG>::min();

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const RECT& r)
{
    return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + "}";
}

using WindowChecksTest = PartitionTests::PartitionDesktopTest;

TEST_F(WindowChecksTest, OnlyVisibleTopLevelWindowsAndSpecialChildrenAreTrackable)
{
    const auto notepad = notepad_;
    const HWND netUi = AddLater("NetUIHWND", WS_CHILD | WS_VISIBLE, PartitionTests::kNotepadId, notepad);
    const HWND hidden = AddLater("Hidden", WS_OVERLAPPEDWINDOW, PartitionTests::kNotepadId);
    // The taskbar's class name is not proof enough: the process image must be readable and be
    // Explorer's. This window belongs to Notepad's process and the next to one that cannot be
    // opened, so both stay trackable.
    const HWND fakeTray = AddLater("Shell_TrayWnd", WS_POPUP | WS_VISIBLE, PartitionTests::kNotepadId);
    const HWND unopenedTray = AddLater("Shell_TrayWnd", WS_POPUP | WS_VISIBLE, PartitionTests::kUnlistedId);
    const struct {
        HWND window;
        bool untrackable;
        const char* what;
    } cases[] = {
        {notepad_, false, "top-level, visible"},
        {edit_, true, "plain child"},
        {netUi, false, "special child"},
        {hidden, true, "hidden"},
        {taskbar_, true, "explorer's taskbar"},
        {fakeTray, false, "taskbar class of another image"},
        {unopenedTray, false, "taskbar class, process not opened"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsUntrackableWindow(c.window), c.untrackable) << c.what;
    }
}

TEST_F(WindowChecksTest, TaskbarNeedsTheImageReader)
{
    ASSERT_TRUE(IsTaskbarWindow(taskbar_));
    Platform::SetFunctionAbsentForTest("psapi.dll", "GetModuleFileNameExW", true);
    // The same window passed a moment ago. Without the function that reads the image name it
    // cannot be shown to be the taskbar, and the answer is no.
    EXPECT_FALSE(IsTaskbarWindow(taskbar_));
}

TEST_F(WindowChecksTest, MinimumTrackSizeGrowsTheTargetScaledForUnawareProcesses)
{
    RECT notepad{0, 0, 300, 200};
    FitWindowRect(notepad_, notepad, kWork1, 0);
    EXPECT_TRUE(Same(notepad, RECT{0, 0, 500, 400})) << Text(notepad);

    // The minimum of 500 x 400 is scaled by 144 / 96 to 750 x 600 for this process, so the right
    // edge becomes 1920 + 750 = 2670.
    RECT legacy{1920, 0, 2220, 200};
    FitWindowRect(legacy_, legacy, kWork2, 0);
    EXPECT_TRUE(Same(legacy, RECT{1920, 0, 2670, 600})) << Text(legacy);

    RECT small{0, 0, 50, 50};
    // With 0x4000 as the last argument the target grows only to 100 x 100, not to the 500 x 400
    // that the same window got above.
    FitWindowRect(notepad_, small, kWork1, 0x4000);
    EXPECT_TRUE(Same(small, RECT{0, 0, 100, 100})) << Text(small);
}

TEST_F(WindowChecksTest, FittingKeepsFixedAndUnansweringWindowsToTheirSize)
{
    // A dialog without a maximise box keeps its own 480 x 360, moved inside the work area.
    RECT dialog{1800, 900, 1900, 1000};
    FitWindowRect(dialog_, dialog, kWork1, 0);
    // The corner is moved until the window fits: 1920 - 480 = 1440 and 1040 - 360 = 680.
    EXPECT_TRUE(Same(dialog, RECT{1440, 680, 1920, 1040})) << Text(dialog);

    // A hung window cannot tell its track sizes: the cell stays as it is.
    RECT hung{0, 0, 300, 200};
    FitWindowRect(hung_, hung, kWork1, 0);
    EXPECT_TRUE(Same(hung, RECT{0, 0, 300, 200})) << Text(hung);

    // Wider than the work area: not moved.
    RECT wide{100, 0, 2100, 500};
    FitWindowRect(notepad_, wide, kWork1, 0);
    EXPECT_EQ(wide.left, 100);
}

// Rectangles and track sizes are other applications' answers, and cells may
// lie anywhere: each edge made from them stays in the 32-bit range. (Huge
// minimum sizes and DPI go through the preview and the snap.)
TEST_F(WindowChecksTest, FittingHoldsEveryEdgeToTheRange)
{
    // First row: the target is 4294967295 wide, the maximum track 2147483647, and kMin +
    // 2147483647 = -1. Second row: 1800 plus the window's own width passes the range, so the edge
    // stops at kMax. Third row: a width that does not fit a LONG must still be seen as wider than
    // the work area.
    const struct {
        const char* what;
        HWND window;
        RECT own;
        POINT maxTrack;
        RECT target;
        RECT work;
        RECT expected;
    } cases[] = {
        {"a target across the range narrowed to the maximum track", notepad_, {100, 100, 900, 700}, {kMax, kMax},
         {kMin, kMin, kMax, kMax}, kWork1, {kMin, kMin, -1, -1}},
        {"a fixed window's own size across the range", dialog_, {kMin, kMin, kMax, kMax}, {0, 0},
         {1800, 900, 1900, 1000}, kWork1, {1800, 900, kMax, kMax}},
        {"a hung window's cell wider than the range is not moved into the work area", hung_, {0, 0, 400, 300},
         {0, 0}, {kMin, 0, kMax, 300}, {kMin, kMin, kMax - 200, kMax}, {kMin, 0, kMax, 300}},
    };
    for (const auto& c : cases) {
        // The change stays on the simulated window after the row; each row uses a different
        // window, so none sees another's values.
        ChangeWindow(c.window, [&](Platform::DesktopWindow& w) {
            w.rect = c.own;
            w.maxTrack = c.maxTrack;
        });
        RECT target = c.target;
        FitWindowRect(c.window, target, c.work, 0);
        EXPECT_TRUE(Same(target, c.expected)) << c.what << ": " << Text(target);
    }
}

TEST_F(WindowChecksTest, FramesAndUnawareScalingHoldEveryEdgeToTheRange)
{
    // The last row needs this: with the per-window DPI at hand the scaling would end early. That
    // row is 4000000000 high; two thirds of it is 2666666666, and -2000000000 plus that gives
    // 666666666.
    Platform::SetFunctionAbsentForTest("User32.dll", "GetDpiForWindow", true);
    const struct {
        const char* what;
        HWND window;
        bool extend;
        RECT target;
        RECT work;
        RECT expected;
    } cases[] = {
        {"frame at 96 DPI", notepad_, true, {kMin, 0, kMax, kMax}, kWork1, {kMin, 0, kMax, kMax}},
        {"frame at 144 DPI", legacy_, true, {kMin + 3, 0, kMax - 3, kMax - 3}, kWork2, {kMin, 0, kMax, kMax}},
        {"unaware height past the range", legacy_, false, {2000, -2000000000, 2144, 2000000000}, kWork2,
         {2000, -2000000000, 2096, 666666666}},
    };
    for (const auto& c : cases) {
        RECT target = c.target;
        if (c.extend) {
            ExtendForInvisibleFrame(c.window, target, c.work);
        } else {
            ScaleRectForUnawareProcess(c.window, target);
        }
        EXPECT_TRUE(Same(target, c.expected)) << c.what << ": " << Text(target);
    }
}

TEST(WindowChecksGeometry, HalvesAndTheCoverTestOfRectanglesAcrossTheRange)
{
    RECT left{kMin, kMin, kMax, kMax};
    // The middle is left + width / 2: kMin + 4294967295 / 2 = -1. The second half begins one
    // further on, at 0, as the quarter below shows.
    ASSERT_TRUE(SplitRect(3, left));
    EXPECT_TRUE(Same(left, RECT{kMin, kMin, -1, kMax})) << Text(left);
    RECT bottomRight{kMin, kMin, kMax, kMax};
    ASSERT_TRUE(SplitRect(8, bottomRight));
    EXPECT_TRUE(Same(bottomRight, RECT{0, 0, kMax, kMax})) << Text(bottomRight);

    // The first rectangle must lie within the second widened by the tolerance. kMin + 2 - 2 is
    // just kMin and passes; kMin + 3 - 2 is one too many.
    EXPECT_TRUE(RectWithin(RECT{kMin, kMin, kMax, kMax}, RECT{kMin + 2, kMin + 2, kMax - 2, kMax - 2}, 2));
    EXPECT_FALSE(RectWithin(RECT{kMin, kMin, kMax, kMax}, RECT{kMin + 3, kMin, kMax, kMax}, 2));
}

TEST_F(WindowChecksTest, InvisibleFrameFollowsTheMonitorDpi)
{
    // The top edge is never moved. At 96 DPI the others go out by 7, at 144 DPI by 9, and a right
    // or bottom edge that stops short of the work area's gets one pixel more: 960 becomes 968, but
    // 1920 becomes 1927.
    const struct {
        HWND window;
        RECT target;
        RECT work;
        RECT expected;
    } cases[] = {
        {notepad_, {0, 0, 960, 1040}, kWork1, {-7, 0, 968, 1047}},
        {notepad_, {0, 0, 1920, 1040}, kWork1, {-7, 0, 1927, 1047}},
        {legacy_, {1920, 0, 3840, 1080}, kWork2, {1911, 0, 3849, 1089}},
        {legacy_, {1920, 0, 2880, 540}, kWork2, {1911, 0, 2890, 550}},
    };
    for (const auto& c : cases) {
        RECT target = c.target;
        ExtendForInvisibleFrame(c.window, target, c.work);
        EXPECT_TRUE(Same(target, c.expected)) << Text(c.target) << " -> " << Text(target);
    }
}

TEST_F(WindowChecksTest, OnWindows8OnlyApplicationsWithoutTheirOwnFrameAreExtended)
{
    // Version 6.3 is Windows 8.1; on it the frame depends on the application as well.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        machine.os.major = 6;
        machine.os.minor = 3;
    }));
    const HWND wordPad = AddLater("WordPadClass", WS_OVERLAPPEDWINDOW | WS_VISIBLE, PartitionTests::kNotepadId);
    ASSERT_TRUE(Platform::SetWindowText(wordPad, "Document - WordPad"));
    const HWND lower = AddLater("Plain", WS_OVERLAPPEDWINDOW | WS_VISIBLE, PartitionTests::kNotepadId);
    // A title that merely has "word" in lower case among other words must not exempt its window:
    // it still grows by 7.
    ASSERT_TRUE(Platform::SetWindowText(lower, "a word list"));
    const HWND frameChild = AddLater("Inner", WS_CHILD | WS_VISIBLE, PartitionTests::kNotepadId,
                                     AddLater("ApplicationFrameWindow", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                              PartitionTests::kNotepadId));
    const struct {
        HWND window;
        // Pixels added on the left, right and bottom. The right edge at 960 gets no extra pixel
        // here, unlike in the test before.
        int grown;
    } cases[] = {{wordPad, 0}, {lower, 7}, {frameChild, 10}};
    for (const auto& c : cases) {
        RECT target{0, 0, 960, 1040};
        ExtendForInvisibleFrame(c.window, target, kWork1);
        EXPECT_TRUE(Same(target, RECT{-c.grown, 0, 960 + c.grown, 1040 + c.grown}))
            << Platform::GetWindowText(c.window) << ": " << Text(target);
    }
}

TEST_F(WindowChecksTest, UnawareProcessesGetAShrunkTargetOnlyWithoutThePerWindowDpi)
{
    // The per-window DPI of an unaware window is 96, which ends the scaling.
    RECT target{2000, 0, 2144, 144};
    ScaleRectForUnawareProcess(legacy_, target);
    EXPECT_TRUE(Same(target, RECT{2000, 0, 2144, 144})) << Text(target);

    Platform::SetFunctionAbsentForTest("User32.dll", "GetDpiForWindow", true);
    // The first call left the target alone, so it can be used again: 144 * 96 / 144 = 96 on each
    // side, with the corner staying at 2000, 0.
    ScaleRectForUnawareProcess(legacy_, target);
    EXPECT_TRUE(Same(target, RECT{2000, 0, 2096, 96})) << Text(target);

    RECT aware{2000, 0, 2144, 144};
    ScaleRectForUnawareProcess(notepad_, aware);
    EXPECT_TRUE(Same(aware, RECT{2000, 0, 2144, 144})) << "DPI-aware process";
    RECT unopened{2000, 0, 2144, 144};
    ScaleRectForUnawareProcess(orphan_, unopened);
    EXPECT_TRUE(Same(unopened, RECT{2000, 0, 2144, 144})) << "process not opened";
}

TEST(WindowChecksGeometry, SplitRectHalvesAndQuarters)
{
    // 1 and 2 are the top and bottom halves, 3 and 4 left and right, 5 and 8 the top left and
    // bottom right quarters; 0 is the whole. 101 / 2 gives 50, so first halves end at 50 and
    // second ones begin at 51. An unknown span returns false and leaves the rectangle as it was.
    const struct {
        int span;
        RECT expected;
        bool result;
    } cases[] = {
        {1, {0, 0, 101, 50}, true},  {2, {0, 51, 101, 101}, true}, {3, {0, 0, 50, 101}, true},
        {4, {51, 0, 101, 101}, true}, {5, {0, 0, 50, 50}, true},    {8, {51, 51, 101, 101}, true},
        {0, {0, 0, 101, 101}, true},  {-1, {0, 0, 101, 101}, false},
    };
    for (const auto& c : cases) {
        RECT rect{0, 0, 101, 101};
        EXPECT_EQ(SplitRect(c.span, rect), c.result) << c.span;
        EXPECT_TRUE(Same(rect, c.expected)) << c.span << ": " << Text(rect);
    }
}

TEST(WindowChecksGeometry, RectWithinCountsEdgesAndTolerance)
{
    EXPECT_TRUE(RectWithin(RECT{0, 0, 10, 10}, RECT{0, 0, 10, 10}, 0));
    // The tolerance counts for each edge by itself: -3 is past 0 - 2 although the other three
    // match exactly.
    EXPECT_FALSE(RectWithin(RECT{-3, 0, 10, 10}, RECT{0, 0, 10, 10}, 2));
    EXPECT_TRUE(RectWithin(RECT{-2, 0, 12, 10}, RECT{0, 0, 10, 10}, 2));
}

} // namespace
