/*
 * Drives the partition manager against a simulated machine and desktop, from reading display areas
 * and building cells to finding cells under a point and showing the preview and grid windows.
 * Cells are held per display with the whole work area at index 0, so a two-column layout gives
 * three entries and quadrants give five. Clicks and identify requests only queue a message; the
 * tests take it with TakeAll and make the matching manager call themselves. The overlay windows
 * live on another thread, which is why the tests reach them through SendMessage and copied
 * surfaces.
 */
#include "Vistrel/partition/PartitionMgr.h"

#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPCustomGrid.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/tests/PartitionMgrFixture.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"

#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"

#include "Vistrel/core/detection/TestSystemInfo.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/desktop/Cursors.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/OperationLog.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/ThreadIds.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/LayeredWindows.h"
#include "Platform/gdiplus/WindowPainting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

// Uses EXPECT because a fatal assertion cannot return from a function with a result. If the call
// fails the caller compares against an empty rectangle, so a second failure usually follows.
RECT WindowRect(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
    return rect;
}

using PartitionTests::PartitionMgrTest;
using PartitionTests::RectsOf;

// Most expected rectangles derive from these two: half of 1920 is 960 and half of 1040 is 520.
// Changing the fixture's monitors or taskbar means recalculating them.
constexpr RECT Work1{0, 0, 1920, 1040};
constexpr RECT Work2{1920, 0, 3840, 1080};

// The last two numbers of a DisplayArea are how far the work area's left and top lie inside the
// monitor. The first display's taskbar is at the bottom, so both of its offsets are 0.
TEST_F(PartitionMgrTest, DisplayAreasComeFromTheCurrentModesAndWorkAreas)
{
    EXPECT_EQ(manager_->ListedDisplays(), 2u);
    EXPECT_EQ(manager_->DisplayIndexes(), (std::vector<std::uint32_t>{1, 2}));
    const auto first = manager_->DisplayAreaOf(1);
    const auto second = manager_->DisplayAreaOf(2);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, (DisplayArea{1, {0, 0, 1920, 1080}, Work1, 0, 0}));
    EXPECT_EQ(*second, (DisplayArea{2, {1920, 0, 3840, 1080}, Work2, 0, 0}));
    EXPECT_FALSE(manager_->DisplayAreaOf(3));

    // A taskbar along the top of the second monitor moves its work area down.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([](Platform::VirtualDesktop& desktop) {
        Simulators::AddWindow(desktop, "Shell_SecondaryTrayWnd", "", WS_POPUP | WS_VISIBLE, RECT{1920, 0, 3840, 40},
                              PartitionTests::kNotepadId);
    }));
    // The manager keeps the areas it read earlier, so the new taskbar does not count until they
    // are refreshed.
    manager_->RefreshDisplayAreas();
    EXPECT_EQ(*manager_->DisplayAreaOf(2), (DisplayArea{2, {1920, 0, 3840, 1080}, {1920, 40, 3840, 1080}, 0, 40}));

    // Workspace coordinates: the offsets of the display holding the centre.
    RECT onSecond{2000, 100, 2400, 500};
    manager_->ToWorkspace(onSecond);
    // The centre (2200, 300) is on display 2, whose top offset is now 40, so 100 becomes 60 and
    // 500 becomes 460. The left offset is 0, so x stays.
    EXPECT_EQ(onSecond, (RECT{2000, 60, 2400, 460}));
    // The centre (-300, -300) is on no display, so nothing is subtracted.
    RECT outside{-500, -500, -100, -100};
    manager_->ToWorkspace(outside);
    EXPECT_EQ(outside, (RECT{-500, -500, -100, -100}));
}

// A refused layout must leave no trace: neither cells for a display that does not exist, nor a
// change to cells already built.
TEST_F(PartitionMgrTest, TheLastDisplayTakesALayoutAndTheNextFailsChangingNothing)
{
    EXPECT_TRUE(manager_->ApplyLayout(2, 1, 0));
    // Entry 0 is the whole work area. The right column starts at 2881, one pixel past the left
    // column's edge at 2880, so the two never share a column of pixels.
    EXPECT_EQ(RectsOf(manager_->CellsOf(2)),
              (std::vector<RECT>{Work2, {1920, 0, 2880, 1080}, {2881, 0, 3840, 1080}}));
    EXPECT_FALSE(manager_->ApplyLayout(3, 1, 0));
    EXPECT_TRUE(manager_->CellsOf(3).empty());

    // A type without cells leaves the display's cells as they are.
    for (int type : {13, 14, 32, -1}) {
        EXPECT_FALSE(manager_->ApplyLayout(2, type, 0)) << type;
        EXPECT_EQ(manager_->CellsOf(2).size(), 3u) << type;
    }
}

TEST_F(PartitionMgrTest, DisplayZeroAppliesABuiltInLayoutToEveryDisplay)
{
    EXPECT_TRUE(manager_->ApplyLayout(0, 4, 0));
    EXPECT_EQ(manager_->CellsOf(1).size(), 5u);
    EXPECT_EQ(manager_->CellsOf(2).size(), 5u);
    // Type 9 builds its cells from a display's own template rectangles, so it is refused for
    // display 0 although it works for a single display.
    EXPECT_FALSE(manager_->ApplyLayout(0, 9, 0));

    manager_->ClearCells(2);
    EXPECT_TRUE(manager_->CellsOf(2).empty());
    EXPECT_EQ(manager_->CellsOf(1).size(), 5u);
    // For ClearCells as for ApplyLayout, 0 stands for all displays.
    manager_->ClearCells(0);
    EXPECT_TRUE(manager_->CellsOf(1).empty());
}

// The third argument decides whether the type is stored. The second call changes the cells to type
// 2 without storing it, so the plugin still reports 3.
TEST_F(PartitionMgrTest, StoringALayoutGoesThroughThePlugin)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 3, 1));
    EXPECT_EQ(plugin_->GetLayoutType(1), 3);
    ASSERT_TRUE(manager_->ApplyLayout(1, 2, 0));
    EXPECT_EQ(plugin_->GetLayoutType(1), 3);
}

TEST_F(PartitionMgrTest, TemplateLayoutsBuildCellsFromTheDisplaysGrid)
{
    // The rectangles are fractions of the work area: 0.5 of 1920 gives 960. Neighbours are
    // separated as in the built-in layouts, so the second cell starts at 961.
    ASSERT_TRUE(plugin_->SetTemplateRects(1, {{0, 0, 0.5f, 1}, {0.5f, 0, 1, 1}}, 0));
    ASSERT_TRUE(manager_->ApplyLayout(1, 9, 0));
    EXPECT_EQ(RectsOf(manager_->CellsOf(1)), (std::vector<RECT>{Work1, {0, 0, 960, 1040}, {961, 0, 1920, 1040}}));
}

// A cell is hit through its drop zone, which is smaller than the cell, but the rectangle handed
// back is the full cell.
TEST_F(PartitionMgrTest, CellsAndDisplaysAreFoundUnderAPoint)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 1, 0));
    ASSERT_TRUE(manager_->ApplyLayout(2, 4, 0));
    // A key is the display number times 256 plus the cell index: 257 is display 1, cell 1, and 513
    // is display 2, cell 1. Zero means nothing was found. The first column's zone is 576 wide,
    // three fifths of 960; shrunk by 2 on each side it runs from (2, 2) to (574, 1038), so x 575
    // misses it.
    struct Case {
        POINT point;
        std::uint32_t key;
        RECT rect;
    } cases[] = {
        {{2, 2}, 257, {0, 0, 960, 1040}},         // the zone's corner, shrunk by 2
        {{1, 1}, 0, {}},                          // outside every zone; cell 0 has none
        {{574, 1038}, 257, {0, 0, 960, 1040}},    // the far corner, edges included
        {{575, 500}, 0, {}},
        {{963, 2}, 258, {961, 0, 1920, 1040}},
        {{1930, 10}, 513, {1920, 0, 2880, 540}},  // top left quadrant of display 2
        {{1920, 500}, 0, {}},                     // display 1's work area holds its right edge
        {{5000, 10}, 0, {}},
    };
    for (const Case& c : cases) {
        // Starts with values no cell has, so a lookup that returns a key without filling in the
        // rectangle fails the comparison.
        RECT rect{-7, -7, -7, -7};
        EXPECT_EQ(manager_->FindCellAt(c.point, rect), c.key) << c.point.x << "," << c.point.y;
        if (c.key != 0) {
            EXPECT_EQ(rect, c.rect) << c.point.x << "," << c.point.y;
        }
    }

    DisplayArea area;
    // Right and bottom edges count as inside. x 1920 is both display 1's right edge and display
    // 2's left edge, and the lower display takes it; 1921 is the first x that belongs to display 2
    // alone. The y of 1080 lies under the taskbar, so this lookup goes by the whole monitor, not
    // the work area.
    ASSERT_TRUE(manager_->FindDisplayAt(1920, 1080, area));
    EXPECT_EQ(area.index, 1);
    ASSERT_TRUE(manager_->FindDisplayAt(1921, 0, area));
    EXPECT_EQ(area.index, 2);
    EXPECT_FALSE(manager_->FindDisplayAt(-1, 0, area));
}

TEST_F(PartitionMgrTest, APointOnTwoDropZonesBelongsToTheLowerKey)
{
    // Before Windows 7 the whole-area cell's zone is the top edge, which the
    // first column's zone shares.
    ASSERT_TRUE(Platform::UpdateCurrentMachine([](Platform::SimulatedMachine& machine) {
        machine.os.major = 6;
        machine.os.minor = 0;
    }));
    // Applied after the version change, so the layout is built with the older system already in
    // place.
    ASSERT_TRUE(manager_->ApplyLayout(1, 1, 0));
    RECT rect{};
    // y 0 lies in both zones and the lower key, 256 for the whole area, wins. One pixel further
    // down only the column's zone is left, giving 257.
    EXPECT_EQ(manager_->FindCellAt({100, 0}, rect), 256u);
    EXPECT_EQ(rect, Work1);
    EXPECT_EQ(manager_->FindCellAt({100, 1}, rect), 257u);
    // The zone is not shrunk here, so it reaches its full 576 x 1040 with both edges included, and
    // 577 is outside.
    EXPECT_EQ(manager_->FindCellAt({576, 1040}, rect), 257u);
    EXPECT_EQ(manager_->FindCellAt({577, 1040}, rect), 0u);
}

TEST_F(PartitionMgrTest, OverlayWindowsAreLayeredPopupsOnThePluginsWindowThread)
{
    // Clears the published manager first, so that the check further down can only pass if
    // EnsureOverlayWindows publishes it again.
    SetCurrentPartitionManager(nullptr);
    HWND preview = manager_->EnsureOverlayWindows();
    ASSERT_NE(preview, nullptr);
    // A second call returns the existing preview instead of making another set of windows.
    EXPECT_EQ(manager_->EnsureOverlayWindows(), preview);
    // Making them published this manager as the current one.
    EXPECT_EQ(CurrentPartitionManager(), manager_);

    HWND main = DPMainWindow::Get();
    ASSERT_NE(main, nullptr);
    const DWORD windowThread = Platform::GetWindowThreadProcessId(main, nullptr);
    // The windows belong to a thread other than the test's. A message sent to them is handled
    // there, and SendMessage waits for the result.
    EXPECT_NE(windowThread, Platform::GetCurrentThreadId());

    const auto grids = PartitionOverlay::GridWindows();
    ASSERT_EQ(grids.size(), 9u);
    std::vector<std::uint32_t> indexes;
    for (const auto& [grid, index] : grids) {
        indexes.push_back(index);
        // For a popup GetParent returns the owner, so the grids are owned by the main window while
        // the preview has no owner.
        EXPECT_EQ(Platform::GetParent(grid), main);
    }
    // Sorted first, so the test does not depend on the order in which GridWindows lists them.
    std::sort(indexes.begin(), indexes.end());
    EXPECT_EQ(indexes, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Platform::GetParent(preview), nullptr);

    std::vector<HWND> all{preview};
    for (const auto& entry : grids) {
        all.push_back(entry.first);
    }
    for (HWND window : all) {
        EXPECT_EQ(Platform::GetClassName(window), "Lumira_GridWndClass");
        EXPECT_EQ(Platform::GetWindowText(window), "Lumira_Grid_Window");
        EXPECT_EQ(Platform::GetWindowLongPtr(window, GWL_STYLE) & WS_POPUP, static_cast<LONG_PTR>(WS_POPUP));
        EXPECT_NE(Platform::GetWindowLongPtr(window, GWL_EXSTYLE) & WS_EX_LAYERED, 0);
        EXPECT_FALSE(Platform::IsWindowVisible(window));
        EXPECT_EQ(Platform::GetWindowThreadProcessId(window, nullptr), windowThread);
    }
    EXPECT_EQ(Platform::GetCursor(), Platform::LoadCursor(nullptr, IDC_ARROW));
}

TEST_F(PartitionMgrTest, WithoutAWorkTokenTheOverlayFailsWithATrace)
{
    // The executor runs the job on the spot and hands out no token.
    product_.DeletePlugins();
    // Set between deleting the plugins and starting them again, so that the new plugin runs with
    // this setting from the start.
    product_.postToThreads = false;
    StartPlugin();
    // The log level is set before the capture begins, so that the debug trace is let through and
    // can be found among the captured lines.
    SetDebugLogLevel(DebugLogLevel);
    Platform::DebugCapture capture;
    EXPECT_EQ(manager_->EnsureOverlayWindows(), nullptr);
    const auto lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[PartitionMgr::EnsureOverlayWindows] no work token: no overlay windows"),
              lines.end());
    // The grids stay closed, and nothing throws.
    manager_->CloseGrids(0, true);
}

TEST_F(PartitionMgrTest, PreviewOfACellIsShownTopmostWithoutActivation)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 1, 0));
    // ApplyLayout with 0 as its last argument builds the cells without storing the type, and the
    // preview also looks at the stored type. With 0 stored it would cover the whole work area.
    plugin_->SetLayoutType(1, 1);
    manager_->PreviewCell(PackCell(0, 1, 2), true, nullptr);
    HWND preview = PartitionOverlay::PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(Platform::IsWindowVisible(preview));
    EXPECT_EQ(WindowRect(preview), (RECT{961, 0, 1920, 1040}));
    EXPECT_NE(Platform::GetWindowLongPtr(preview, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
    // Being topmost must not make the preview the foreground window, since that would take the
    // input away from the window in use.
    EXPECT_NE(Platform::GetForegroundWindow(), preview);

    // A span takes half of the cell.
    manager_->PreviewCell(PackCell(2, 1, 1), true, nullptr);
    // Span 2 is the lower half: 1040 / 2 = 520, so the preview keeps the cell's columns and starts
    // at y 520.
    EXPECT_EQ(WindowRect(preview), (RECT{0, 520, 960, 1040}));

    // A missing cell leaves the preview where it was; 0 hides it.
    manager_->PreviewCell(PackCell(0, 1, 7), true, nullptr);
    EXPECT_EQ(WindowRect(preview), (RECT{0, 520, 960, 1040}));
    manager_->PreviewCell(0, false, nullptr);
    EXPECT_FALSE(Platform::IsWindowVisible(preview));

    // The message thread's close of the preview.
    manager_->PreviewCell(PackCell(0, 1, 1), true, nullptr);
    ASSERT_TRUE(Platform::IsWindowVisible(preview));
    manager_->HidePreview();
    EXPECT_FALSE(Platform::IsWindowVisible(preview));
}

// The stored type outranks the requested cell: cell 2 would be the right half, but with type 0
// stored the preview fills the work area.
TEST_F(PartitionMgrTest, PreviewOnAnUndividedDisplayCoversTheWholeWorkArea)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 1, 0));
    plugin_->SetLayoutType(1, 0);
    ASSERT_EQ(plugin_->GetLayoutType(1), 0);
    manager_->PreviewCell(PackCell(0, 1, 2), true, nullptr);
    HWND preview = PartitionOverlay::PreviewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(Platform::IsWindowVisible(preview));
    EXPECT_EQ(WindowRect(preview), Work1);
}

TEST_F(PartitionMgrTest, PreviewForAWindowFitsItsTrackSizes)
{
    // Notepad cannot be narrower than 500 pixels.
    ASSERT_TRUE(manager_->ApplyLayout(1, 20, 0));
    plugin_->SetLayoutType(1, 20);
    manager_->PreviewCell(PackCell(0, 1, 1), true, notepad_);
    const RECT rect = WindowRect(PartitionOverlay::PreviewWindow());
    // Only bounds are checked: the preview is at least as wide as the window's minimum and does
    // not start left of the work area.
    EXPECT_GE(rect.right - rect.left, 500);
    EXPECT_GE(rect.left, Work1.left);

    // Fractions of the work area, placed below the window.
    manager_->PreviewFraction(2, 0.5f, 0, 0.5f, 1, notepad_);
    // The fractions are left, top, width and height: 1920 + 0.5 * 1920 = 2880, and another 960
    // reaches 3840. Unlike a cell, the fraction starts at 2880 and not 2881.
    EXPECT_EQ(WindowRect(PartitionOverlay::PreviewWindow()), (RECT{2880, 0, 3840, 1080}));
    // Without a window to preview for, the same call hides the preview.
    manager_->PreviewFraction(2, 0.5f, 0, 0.5f, 1, nullptr);
    EXPECT_FALSE(Platform::IsWindowVisible(PartitionOverlay::PreviewWindow()));
}

// Track sizes and the DPI are another application's and the monitor's: a
// minimum past the 32-bit range, itself or once scaled, takes the preview to
// the range's end.
TEST_F(PartitionMgrTest, PreviewForAWindowWithTrackSizesPastTheRangeEndsAtTheRange)
{
    constexpr LONG Max = std::numeric_limits<LONG>::max();
    // An unaware window's minimum is scaled by the monitor's DPI over 96, so by 1.5 at 144.
    // 1500000000 becomes 2250000000, past the largest LONG of 2147483647, and ends there, while
    // 800000000 becomes 1200000000 and is kept. In the last case 500 x 400 becomes 750 x 600,
    // which is within the 960 x 1080 cell, so the cell stays as it is.
    const struct {
        const char* what;
        HWND window;
        std::uint32_t display;
        std::uint32_t cell;
        POINT minTrack;
        UINT secondDpi;
        RECT shown;
    } cases[] = {
        {"an aware window's minimum at the range's end", notepad_, 1, 2, {Max, Max}, 144, {961, 0, Max, Max}},
        {"an unaware window's minimum past the range at 144 DPI", legacy_, 2, 1, {Max, Max}, 144,
         {1920, 0, Max, Max}},
        {"an unaware window's minimum past the range once scaled", legacy_, 2, 1, {1500000000, 800000000}, 144,
         {1920, 0, Max, 1200000000}},
        {"a DPI that scales a small minimum past the range", legacy_, 2, 1, {500, 400}, 2000000000,
         {1920, 0, Max, Max}},
        {"a small minimum at 144 DPI fits the cell", legacy_, 2, 1, {500, 400}, 144, {1920, 0, 2880, 1080}},
    };
    for (const std::uint32_t display : {1u, 2u}) {
        ASSERT_TRUE(manager_->ApplyLayout(display, 1, 0));
        plugin_->SetLayoutType(display, 1);
    }
    for (const auto& c : cases) {
        // Each case sets both the minimum and the DPI before its preview, so nothing carries over
        // from the case before, such as the huge DPI ahead of the last one.
        ChangeWindow(c.window, [&](Platform::DesktopWindow& w) { w.minTrack = c.minTrack; });
        SetSecondMonitorDpi(c.secondDpi);
        manager_->PreviewCell(PackCell(0, c.display, c.cell), true, c.window);
        EXPECT_EQ(WindowRect(PartitionOverlay::PreviewWindow()), c.shown) << c.what;
    }
}

TEST_F(PartitionMgrTest, AClickOrAKeyInThePreviewHidesIt)
{
    HWND preview = manager_->EnsureOverlayWindows();
    ASSERT_NE(preview, nullptr);
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_KEYDOWN}) {
        // SendMessage returns only after the window's thread has handled the message, so the queue
        // can be read at once.
        EXPECT_EQ(Platform::SendMessage(preview, message, 0, 0), 0);
        // The window does not hide itself; it queues a preview request for cell 0, the value that
        // makes PreviewCell hide the preview. TakeAll also empties the queue, so each pass sees
        // just its own message.
        EXPECT_EQ(PartitionMessageQueue::TakeAll(),
                  (std::vector<PartitionMessage>{{DP_MSG_PREVIEW_CELL, 0, 0, 0}}))
            << message;
    }
}

// Runs the whole cycle three times, once per message, which also shows that the grids can be
// identified again after being hidden.
TEST_F(PartitionMgrTest, IdentifiedGridsShowOnEveryDisplayUntilAClickOrKeyHidesThemAll)
{
    ASSERT_TRUE(manager_->ApplyLayout(0, 4, 0));
    for (UINT message : {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_KEYDOWN}) {
        // Counted before the grids appear, to give a baseline for the surfaces taken while they
        // show and given back afterwards.
        const std::size_t surfaces = Platform::WindowSurfacesHeld();
        plugin_->IdentifyGrids();
        ASSERT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 1, 0}}));
        // Carries out the queued request by hand: its 1 corresponds to true here, which shows the
        // grids, and the 0 queued by a later click corresponds to false, which hides them.
        manager_->CloseGrids(0, true);
        HWND first = PartitionOverlay::GridWindowOf(1);
        HWND second = PartitionOverlay::GridWindowOf(2);
        ASSERT_TRUE(first && second);
        EXPECT_TRUE(Platform::IsWindowVisible(first));
        EXPECT_TRUE(Platform::IsWindowVisible(second));
        EXPECT_EQ(WindowRect(first), Work1);
        EXPECT_EQ(WindowRect(second), Work2);
        EXPECT_NE(Platform::GetWindowLongPtr(first, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
        // There is no third display, so its grid window exists but stays hidden.
        EXPECT_FALSE(Platform::IsWindowVisible(PartitionOverlay::GridWindowOf(3)));
        EXPECT_EQ(Platform::WindowSurfacesHeld(), surfaces + 2) << "a screen-sized one each";

        // The input goes to the second grid only, yet the message it queues leads to both being
        // hidden.
        EXPECT_EQ(Platform::SendMessage(second, message, 0, 0), 0);
        ASSERT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 0, 0}}))
            << message;
        manager_->CloseGrids(0, false);
        EXPECT_FALSE(Platform::IsWindowVisible(first)) << message;
        EXPECT_FALSE(Platform::IsWindowVisible(second)) << message;
        EXPECT_EQ(Platform::WindowSurfacesHeld(), surfaces) << "given back once hidden";
    }
}

TEST_F(PartitionMgrTest, IdentifiedQuadrantsAreDrawnInTheGreyPenAtAlpha91)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 4, 0));
    plugin_->IdentifyGrids();
    ASSERT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 1, 0}}));
    manager_->CloseGrids(0, true);

    HWND grid = PartitionOverlay::GridWindowOf(1);
    ASSERT_NE(grid, nullptr);
    BYTE alpha = 0;
    DWORD flags = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(grid, nullptr, &alpha, &flags));
    EXPECT_EQ(alpha, 91);
    // LWA_ALPHA alone means the whole window is blended evenly and no colour is keyed out.
    EXPECT_EQ(flags, LWA_ALPHA);

    const std::optional<Platform::GdiPixels> pixels = Platform::CopyWindowSurface(grid);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 1920);
    ASSERT_EQ(pixels->height, 1040);
    // Pixels are stored row by row, 1920 to a row, and the mask drops the alpha byte so that only
    // the colour is compared. The work area starts at (0, 0), so window and screen coordinates
    // agree.
    const auto colour = [&](int x, int y) { return pixels->argb[static_cast<std::size_t>(y) * 1920 + x] & 0xFFFFFF; };
    // The quadrants meet at x 960 / 961 and y 520 / 521; the pen straddles each edge.
    struct Case {
        int x;
        int y;
        bool line;
    } cases[] = {{960, 300, true}, {958, 300, true}, {962, 800, true}, {300, 520, true}, {1500, 521, true},
                 {0, 500, true},   {1919, 500, true}, {700, 1039, true}, {480, 260, false}, {1440, 780, false},
                 {955, 300, false}, {300, 515, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(colour(c.x, c.y) == 0x808080u, c.line) << c.x << "," << c.y << ": " << std::hex << colour(c.x, c.y);
    }
}

TEST_F(PartitionMgrTest, ThePreviewIsFilledWithTheClassBrush)
{
    ASSERT_TRUE(manager_->ApplyLayout(1, 1, 0));
    plugin_->SetLayoutType(1, 1);
    manager_->PreviewCell(PackCell(0, 1, 1), true, nullptr);
    HWND preview = PartitionOverlay::PreviewWindow();
    // Asks for the background to be erased too, since the fill being tested comes from the class
    // brush.
    ASSERT_TRUE(Platform::InvalidateRect(preview, nullptr, TRUE));
    ASSERT_TRUE(Platform::UpdateWindow(preview));
    // The window's thread may be painting it from its own loop: a message sent
    // there returns once that paint is done.
    Platform::SendMessage(preview, WM_NULL, 0, 0);
    const std::optional<Platform::GdiPixels> pixels = Platform::CopyWindowSurface(preview);
    ASSERT_TRUE(pixels);
    ASSERT_EQ(pixels->width, 960);
    // Row 500, column 480, near the middle of the 960-pixel cell. The pixel itself is opaque; the
    // see-through effect comes from the window's alpha, checked separately below.
    EXPECT_EQ(pixels->argb[500 * 960 + 480], 0xFF808096u);
    BYTE alpha = 0;
    ASSERT_TRUE(Platform::GetLayeredWindowAttributes(preview, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 91);
}

TEST_F(PartitionMgrTest, GridsUnderTheCursorTakeTheForeground)
{
    // x 2500 is between 1920 and 3840, so the cursor is on display 2. It has to be placed before
    // the grids are shown, as that is when the foreground is chosen.
    ASSERT_TRUE(Platform::SetCursorPos(2500, 500));
    manager_->CloseGrids(0, true);
    EXPECT_EQ(Platform::GetForegroundWindow(), PartitionOverlay::GridWindowOf(2));
}

// While one display is being customised a second request is ignored entirely: no other grid
// appears and the editor is not started again.
TEST_F(PartitionMgrTest, OpeningTheGridsWhileCustomisingDoesNothing)
{
    manager_->OpenGrids(1, true);
    EXPECT_TRUE(PartitionOverlay::Customising());
    HWND first = PartitionOverlay::GridWindowOf(1);
    HWND second = PartitionOverlay::GridWindowOf(2);
    EXPECT_TRUE(Platform::IsWindowVisible(first));
    EXPECT_FALSE(Platform::IsWindowVisible(second));

    // The editor's start went to the first grid window.
    const auto starts = [] {
        std::vector<Platform::DesktopOperation> found;
        for (const auto& op : Platform::DesktopOperations()) {
            if (op.operation == "PostMessage" && op.message == WM_COMMAND && op.wParam == 107) {
                found.push_back(op);
            }
        }
        return found;
    };
    // Fatal, because the next two checks index the first entry and would read past the end of an
    // empty list.
    ASSERT_EQ(starts().size(), 1u);
    EXPECT_EQ(starts()[0].hwnd, PartitionOverlay::FirstGridWindow());
    EXPECT_EQ(starts()[0].lParam, 1);

    manager_->OpenGrids(2, true);
    EXPECT_FALSE(Platform::IsWindowVisible(second));
    EXPECT_EQ(starts().size(), 1u);

    // Closing ends customising; then the grids open again.
    manager_->CloseGrids(0, false);
    EXPECT_FALSE(PartitionOverlay::Customising());
    EXPECT_FALSE(Platform::IsWindowVisible(first));
    manager_->OpenGrids(2, true);
    EXPECT_TRUE(Platform::IsWindowVisible(second));
    EXPECT_EQ(starts().size(), 2u);
}

// OpenGrids has to read the work area itself: no refresh is made here, and the ASSERT confirms
// that the manager still holds the old one.
TEST_F(PartitionMgrTest, OpenedGridsStartFromTheMonitorsWorkAreaAsItIsNow)
{
    // A taskbar along the top of the second monitor, since the areas were read.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([](Platform::VirtualDesktop& desktop) {
        Simulators::AddWindow(desktop, "Shell_SecondaryTrayWnd", "", WS_POPUP | WS_VISIBLE, RECT{1920, 0, 3840, 40},
                              PartitionTests::kNotepadId);
    }));
    ASSERT_EQ(manager_->DisplayAreaOf(2)->workArea, Work2);

    manager_->OpenGrids(2, true);

    // The second screen's first template: the quadrants, in the work area below the taskbar.
    const std::shared_ptr<DPCustomGrid> model = manager_->CustomGridModel();
    ASSERT_NE(model, nullptr);
    std::vector<RECT> cells;
    ASSERT_TRUE(model->GetCells(2, cells));
    // The work area is 1040 high starting at 40, so the upper cells end at 40 + 520 = 560 and the
    // lower ones start at 561. The model lists only the four quadrants, down the left column and
    // then the right, without the whole-area entry that CellsOf puts first.
    EXPECT_EQ(cells, (std::vector<RECT>{{1920, 40, 2880, 560}, {1920, 561, 2880, 1080}, {2881, 40, 3840, 560},
                                        {2881, 561, 3840, 1080}}));
}

TEST_F(PartitionMgrTest, WhileCustomisingTheGridsHandTheirMessagesToTheEditor)
{
    // Static so that the lambda can reach it without a capture, and atomic because the lambda runs
    // on the windows' thread. It is reset below since a static keeps its value if the test is
    // repeated in one process.
    static std::atomic<int> clicks{0};
    clicks = 0;
    PartitionOverlay::SetGridEditorProcedure([](HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_LBUTTONDOWN) {
            ++clicks;
            return LRESULT{0};
        }
        return Platform::DefWindowProc(window, message, wParam, lParam);
    });
    manager_->OpenGrids(1, true);
    HWND first = PartitionOverlay::GridWindowOf(1);
    Platform::SendMessage(first, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(clicks.load(), 1);
    // The editor consumed the click, so no request to hide the grids was queued.
    EXPECT_TRUE(PartitionMessageQueue::TakeAll().empty());

    // Identify ends customising: a click then hides the grids.
    manager_->CloseGrids(0, true);
    Platform::SendMessage(first, WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ(clicks.load(), 1);
    EXPECT_EQ(PartitionMessageQueue::TakeAll(), (std::vector<PartitionMessage>{{DP_MSG_HIDE_GRIDS, 0, 0, 0}}));
}

// Areas and grid windows reach nine displays but cells stop at eight, so every cell lookup for
// display 9 has to come back empty rather than read past the end.
TEST_F(PartitionMgrTest, ANinthScreenHasAnAreaAndAGridButNoCells)
{
    Platform::SimulatedMachine machine = Platform::SimulatedMachine::Empty();
    auto& adapter = Simulators::AddAdapter(machine, Simulators::MakeAdapter("gpu", "Graphics", 0x8086, 0x9A49, 0));
    for (int n = 1; n <= 9; ++n) {
        // The monitors stand side by side, 1920 apart, so the ninth spans x 15360 to 17280.
        adapter.outputs.push_back(Simulators::MakeOutput(
            n, RECT{1920 * (n - 1), 0, 1920 * n, 1080},
            Simulators::MakeMonitor("m" + std::to_string(n), "NVK", static_cast<std::uint16_t>(n), "M")));
    }
    adapter.outputs.front().primary = true;
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    // The displays are enumerated before the areas are refreshed, so that the manager works from
    // the new machine's nine outputs.
    displays_->Enumerate();
    manager_->RefreshDisplayAreas();
    ASSERT_EQ(manager_->AreaCount(), 9u);

    EXPECT_TRUE(manager_->ApplyLayout(8, 4, 0));
    EXPECT_EQ(manager_->CellsOf(8).size(), 5u);
    EXPECT_FALSE(manager_->ApplyLayout(9, 4, 0));
    EXPECT_TRUE(manager_->CellsOf(9).empty());
    EXPECT_FALSE(manager_->FindCell(PackCell(0, 9, 0)));
    EXPECT_TRUE(manager_->GridRectsOf(9).empty());
    RECT rect{};
    EXPECT_EQ(manager_->FindCellAt({1920 * 8 + 100, 100}, rect), 0u);

    // Its grid window shows over its work area and paints no cells.
    manager_->CloseGrids(0, true);
    HWND ninth = PartitionOverlay::GridWindowOf(9);
    ASSERT_NE(ninth, nullptr);
    EXPECT_TRUE(Platform::IsWindowVisible(ninth));
    EXPECT_EQ(WindowRect(ninth), (RECT{1920 * 8, 0, 1920 * 9, 1080}));
}

// A reader must see a complete set of cells or none: 0 before the first layout, then 3 or 5 as the
// two layouts alternate. Another count would mean that the list was read halfway through a
// replacement.
TEST_F(PartitionMgrTest, CellsReplacedOnOneThreadArePaintedFromCopiesOnAnother)
{
    std::atomic<bool> done{false};
    std::thread painter([&] {
        while (!done) {
            const std::size_t count = manager_->GridRectsOf(1).size();
            // A failed ASSERT leaves only this thread's lambda, so the loop below still finishes
            // and joins.
            ASSERT_TRUE(count == 0 || count == 3 || count == 5) << count;
        }
    });
    for (int i = 0; i < 2000; ++i) {
        ASSERT_TRUE(manager_->ApplyLayout(1, i % 2 == 0 ? 1 : 4, 0));
    }
    // Has to come before the join, because the painter loops until it sees this flag.
    done = true;
    painter.join();
}

} // namespace
} // namespace Lumira
