/*
 * Checks how windows are snapped into cells, remembered, put back and let go, at three depths. The
 * first group calls the tracker directly on a simulated desktop with doubles for product, displays
 * and window service. The second runs the tracker behind the message dispatcher, whose thread
 * takes posted messages in order, so the tests post a last snap as a marker and wait for it. The
 * third goes through whole plug-ins and waits for their snap events. A snap leaves a record with
 * the window's earlier rectangle, and most tests check both the final position and that record.
 */
#include "Vistrel/partition/WindowsMgr.h"

#include "Vistrel/partition/DesktopPartitonPlugin.h"
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/DPMenu.h"
#include "Vistrel/partition/windows/ISendToPanel.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Vistrel/plugins/service/Zentu_ServicePlugin.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/ServicePluginDoubles.h"
#include "Vistrel/plugins/testing/WindowServiceDouble.h"

#include "Platform/desktop/KeyState.h"
#include "Platform/desktop/Menus.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/machine/CurrentMachine.h"
#include "Platform/modules/ModuleLoader.h"
#include "Platform/shm/MemoryProtection.h"

#include "Simulators/display_service/GenericPipeService.h"
#include "Simulators/display_service/SessionPipeService.h"
#include "Simulators/machine/MachineBuilders.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

using Testing::WindowServiceCall;

// The rectangle a window has when neither minimised nor maximised. Tests read it for windows
// placed through SetWindowPlacement, and use WindowRect for those merely moved.
RECT NormalRect(HWND window)
{
    WINDOWPLACEMENT placement;
    EXPECT_TRUE(Platform::GetWindowPlacement(window, &placement));
    return placement.rcNormalPosition;
}

RECT WindowRect(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
    return rect;
}

// Layout type 1 (two columns) on both screens unless a test changes it.
class TrackerPartition : public Testing::PartitionDouble {
public:
    using PartitionDouble::PartitionDouble;
    std::map<std::uint32_t, std::int32_t> layouts{{1, 1}, {2, 1}};
    std::uint32_t flags = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> stored;

    // -1 stands for a display with no layout, such as a number that is on no screen.
    std::int32_t GetLayoutType(std::uint32_t display) override
    {
        const auto found = layouts.find(display);
        return found != layouts.end() ? found->second : -1;
    }
    std::uint32_t GetFeatureFlags() override { return flags; }
    bool IsSnappableWindow(HWND) override { return true; }
    // Only notes the request: GetLayoutType goes on returning what the test put in `layouts`, so a
    // test sees the wish to store apart from its effect.
    bool StoreLayoutType(std::uint32_t display, std::int32_t layoutType) override
    {
        stored.emplace_back(display, layoutType);
        return true;
    }
};

// A send-to panel that answers its drop state and records what it was told.
class PanelDouble : public ISendToPanel {
public:
    // Set by a test before the drop to choose where the cursor is over the panel; ResetDropState
    // puts the defaults back.
    PanelDropState state;
    HWND dragged = nullptr;
    // Names of calls in order. PlaceOverWorkArea, FollowCursor and TrackDrag are left out, since
    // how often they come depends on the number of mouse polls and would make the list vary from
    // run to run.
    std::vector<std::string> told;
    std::vector<POINT> drops;

    void Create() override { told.push_back("Create"); }
    void Rebuild() override { told.push_back("Rebuild"); }
    void Redraw() override { told.push_back("Redraw"); }
    void UpdateScreenSlot(std::uint32_t, int) override { told.push_back("UpdateScreenSlot"); }
    void Show(bool show) override { told.push_back(show ? "Show" : "Hide"); }
    void SetDraggedWindow(HWND window) override { dragged = window; }
    HWND DraggedWindow() const override { return dragged; }
    void Drop(POINT cursor) override { drops.push_back(cursor); }
    // Carries its input in the result: the screen becomes the display and the corner is divided by
    // 100, so a test can tell which screen the tracker passed on.
    FractionRect ZoneFraction(std::uint32_t screen, const RECT& rect) override
    {
        return FractionRect{static_cast<std::int32_t>(screen), static_cast<float>(rect.left) / 100.0f,
                            static_cast<float>(rect.top) / 100.0f, 0.5f, 0.5f};
    }
    void PlaceOverWorkArea(POINT) override {}
    void PlaceNearCursor(POINT, int) override { told.push_back("PlaceNearCursor"); }
    void FollowCursor(POINT) override {}
    void TrackDrag(POINT) override {}
    PanelDropState DropState() const override { return state; }
    void ResetDropState() override
    {
        state = PanelDropState{};
        told.push_back("ResetDropState");
    }
    HWND MessageWindow() const override { return nullptr; }
    HWND PanelWindow() const override { return nullptr; }
};

class WindowsMgrTest : public PartitionTests::PartitionDesktopTest {
protected:
    WindowsMgrTest() { Build(); }

    // The old tracker goes before the new one is made, so there are never two on the same doubles.
    // The calls are cleared last, which leaves what the constructor asked of the service out of
    // the tests' lists.
    void Build(WindowsMgr::Parts parts = {})
    {
        tracker_.reset();
        tracker_ = std::make_unique<WindowsMgr>(&displays_, &partition_, &service_, std::move(parts));
        service_.ClearCalls();
    }

    // Don't keep the reference across a Build, which destroys the tracker it was taken from.
    PartitionMgr& Manager() { return static_cast<PartitionMgr&>(*tracker_->PartitionManager()); }

    // PackCell takes the part of the cell, the display and the cell number. Part 0 is the whole
    // cell, 3 and 4 are its left and right halves, as in SplitRect. An unknown cell fails the test
    // and gives an empty rectangle.
    RECT CellOf(std::uint32_t display, std::uint32_t cell)
    {
        const std::optional<PartitionCell> found = Manager().FindCell(PackCell(0, display, cell));
        EXPECT_TRUE(found.has_value()) << display << "/" << cell;
        return found ? found->rect : RECT{};
    }

    bool IsRecorded(HWND window) const { return tracker_->RestoreRectOf(window).has_value(); }

    std::vector<std::string> Operations() const
    {
        std::vector<std::string> names;
        for (const WindowServiceCall& call : service_.Calls()) {
            names.push_back(call.operation);
        }
        return names;
    }

    Testing::PluginTestProduct product_;
    TrackerPartition partition_{&product_};
    Testing::MachineDisplays displays_;
    Testing::WindowServiceDouble service_;
    // Declared last and so destroyed first: it holds plain pointers to the partition, displays and
    // service above, which must outlive it.
    std::unique_ptr<WindowsMgr> tracker_;
};

TEST_F(WindowsMgrTest, NotepadGoesIntoTheSecondColumnWithItsInvisibleFrameAndKeepsItsSizeForADrag)
{
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);

    // The second column begins one past the middle, at 961, and the frame takes 7: 954. Right and
    // bottom lie on the work area's edges, 1920 + 7 and 1040 + 7.
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
    // A window that can be resized is placed by two calls, not one; the counts in later tests
    // build on this.
    EXPECT_EQ(Operations(), (std::vector<std::string>{"SetWindowPlacement", "SetWindowPlacement"}));
    const std::optional<RECT> restore = tracker_->RestoreRectOf(notepad_);
    ASSERT_TRUE(restore.has_value());
    EXPECT_EQ(restore->right - restore->left, 800);
    EXPECT_EQ(restore->bottom - restore->top, 600);
}

TEST_F(WindowsMgrTest, ASecondSnapKeepsTheSizeFromBeforeTheFirst)
{
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 1), false);
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);

    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
    const std::optional<RECT> restore = tracker_->RestoreRectOf(notepad_);
    ASSERT_TRUE(restore.has_value());
    // The rectangle from before the first snap, not that of the first column: a second snap must
    // not overwrite it, or a drag would give the window a cell's size back.
    EXPECT_EQ(*restore, (RECT{100, 100, 900, 700}));

    // Already where the cell puts it: nothing to place.
    service_.ClearCalls();
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);
    EXPECT_TRUE(service_.Calls().empty());
    EXPECT_TRUE(IsRecorded(notepad_));
}

TEST_F(WindowsMgrTest, AWindowWithoutAMaximizeBoxKeepsItsSizeAtTheCellsCorner)
{
    tracker_->SnapToCell(dialog_, PackCell(0, 1, 2), false);

    const RECT cell = CellOf(1, 2);
    // The window takes the cell's corner but keeps 480 x 360, and no frame is added, as the
    // rectangle starts exactly at the cell.
    EXPECT_EQ(WindowRect(dialog_), (RECT{cell.left, cell.top, cell.left + 480, cell.top + 360}));
    ASSERT_EQ(service_.Calls().size(), 1u);
    EXPECT_EQ(service_.Calls()[0].operation, "SetWindowPos");
    EXPECT_EQ(service_.Calls()[0].flags, SWP_NOSIZE | SWP_NOZORDER);
    EXPECT_TRUE(IsRecorded(dialog_));
}

TEST_F(WindowsMgrTest, WithSpanCellsTheDroppedOnHalfBecomesACellOfAFinerLayout)
{
    // The drop is on the right half of cell 0, the whole area. With bit 0x2 set it turns into cell
    // 2 of layout 1, which is stored for display 1 and shown in the panel's slot. Without the bit
    // the record keeps the half as it was dropped and nothing is stored.
    const struct {
        const char* name;
        std::uint32_t flags;
        std::uint32_t recorded;
        std::vector<std::pair<std::uint32_t, std::int32_t>> stored;
        bool slotUpdated;
    } cases[] = {
        {"span cells: two columns, the right one", 0x2, PackCell(0, 1, 2), {{1, 1}}, true},
        {"without the bit: the half of the whole area", 0, PackCell(4, 1, 0), {}, false},
    };
    for (const auto& c : cases) {
        // Layout 0 and the window's first position are set again for each row, so that the second
        // does not start from what the first one left.
        partition_.layouts[1] = 0;
        partition_.flags = c.flags;
        partition_.stored.clear();
        ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 100, 100, 800, 600, SWP_NOZORDER));
        auto panel = std::make_shared<PanelDouble>();
        Build({nullptr, panel});

        tracker_->SnapToCell(notepad_, PackCell(4, 1, 0), false);

        const std::vector<SnappedWindow> records = tracker_->Snapped();
        ASSERT_EQ(records.size(), 1u) << c.name;
        EXPECT_EQ(records[0].cell, c.recorded) << c.name;
        EXPECT_EQ(partition_.stored, c.stored) << c.name;
        EXPECT_EQ(std::count(panel->told.begin(), panel->told.end(), "UpdateScreenSlot"), c.slotUpdated ? 1 : 0)
            << c.name;
        // Either way the window fills the right half.
        EXPECT_EQ(NormalRect(notepad_), (RECT{953, 0, 1927, 1047})) << c.name;
    }
    EXPECT_EQ(CellOf(1, 0), (RECT{0, 0, 1920, 1040}));
}

// While the display service's helper window is there, its session helper
// moves the window, with the same result.
TEST_F(WindowsMgrTest, WithTheServicesHelperWindowTheSnapGoesThroughTheService)
{
    Platform::InstallCrypt32Module();
    Simulators::DisplayService::GenericPipeService generic;
    ASSERT_TRUE(generic.Start());
    Simulators::DisplayService::SessionPipeService session;
    ASSERT_TRUE(session.Start());
    session.SetHelperWindow(true);
    // The real service plug-in, talking to the simulated pipe services, takes the place of the
    // double; hence the tracker of its own below.
    Zentu_ServicePlugin service(&product_);
    ASSERT_TRUE(service.IsHelperWindowPresent());
    {
        // In a scope of its own, so that the tracker is gone before the sessions are stopped and
        // the service it points to is destroyed.
        WindowsMgr tracker(&displays_, &partition_, &service);
        tracker.SnapToCell(notepad_, PackCell(0, 1, 2), false);
        tracker.SnapToCell(dialog_, PackCell(0, 1, 1), false);
        EXPECT_TRUE(tracker.RestoreRectOf(notepad_).has_value());
        EXPECT_TRUE(tracker.RestoreRectOf(dialog_).has_value());
    }
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
    EXPECT_EQ(WindowRect(dialog_), (RECT{0, 0, 480, 360}));
    // Counted on the service's side, which proves that the moves went through it: the positions
    // alone would be the same for a local move.
    EXPECT_EQ(session.Requests().size(), 3u) << "two placements and a move";
    session.Stop();
    session.SetHelperWindow(false);
}

TEST_F(WindowsMgrTest, AWindowMovedToAScreenOfAnotherDpiTakesTheRawCellFirstAndItsPlacementTenMsLater)
{
    tracker_->SnapToCell(notepad_, PackCell(0, 2, 1), false);

    const std::vector<WindowServiceCall> calls = service_.Calls();
    ASSERT_EQ(Operations(), (std::vector<std::string>{"SetWindowPos", "SetWindowPlacement", "SetWindowPlacement"}));
    // The plain cell, without the frame: this first move is there to bring the window onto the
    // other monitor before its final size is worked out. SWP_NOSIZE is not among the flags, so it
    // sets the size too.
    EXPECT_EQ(calls[0].rect, CellOf(2, 1));
    EXPECT_EQ(calls[0].flags, SWP_NOZORDER);
    // The wait is compared exactly, which works because the ticks come from the test's clock and
    // not from real time.
    EXPECT_EQ(calls[1].tick - calls[0].tick, WindowsMgr::DpiSettleMs);
    EXPECT_TRUE(IsRecorded(notepad_));
}

// Without the per-monitor DPI functions a window's device context tells the
// DPI (the system's, here the primary monitor's 120) for its frame, its
// minimum size and, lacking the per-window DPI too, the unaware shrink.
TEST_F(WindowsMgrTest, WithoutThePerMonitorDpiTheWindowsDeviceContextTellsTheDpi)
{
    ASSERT_TRUE(Platform::UpdateCurrentDesktop(
        [](Platform::VirtualDesktop& desktop) { desktop.monitorDpi.push_back({"\\\\.\\DISPLAY1", 120}); }));
    Platform::SetFunctionAbsentForTest("Shcore.dll", "GetDpiForMonitor", true);
    // Second row, traced: the column from 1920 to 2880 is widened to 1912 and 2889, so 977 wide
    // and 1088 high. Times 96 / 120 that is 781.6 and 870.4, cut to 781 and 870: the right edge
    // lands on 1912 + 781 = 2693.
    const struct {
        const char* name;
        bool perWindowDpi;
        HWND window;
        std::uint32_t cell;
        RECT placed;
    } cases[] = {
        // The frame at 120 DPI: 8 pixels on each side, none past the work area's bottom.
        {"aware, into the first screen's second column", true, notepad_, PackCell(0, 1, 2), {953, 0, 1928, 1048}},
        // The frame at 120 DPI, then shrunk by 96 / 120.
        {"unaware, into the second screen's first column", false, legacy_, PackCell(0, 2, 1), {1912, 0, 2693, 870}},
    };
    for (const auto& c : cases) {
        // Set in both directions, so a row gets the function back even if the one before it had
        // taken it away.
        Platform::SetFunctionAbsentForTest("User32.dll", "GetDpiForWindow", !c.perWindowDpi);
        tracker_->SnapToCell(c.window, c.cell, false);
        EXPECT_EQ(NormalRect(c.window), c.placed) << c.name;
    }
}

// The 960-pixel column of the 144-DPI screen is narrower than the window's
// minimum of 700 only once that is scaled to 1050; the frame at 144 DPI adds
// 9 on the left and at the bottom and 10 on the right.
TEST_F(WindowsMgrTest, AProcessThatRefusesTheAwarenessQueryGetsItsMinimumSizeScaled)
{
    // 1920 + 1050 + 10 = 2980 for the scaled minimum; 1920 + 960 + 10 = 2890 for the column, which
    // is wider than an unscaled 700.
    const struct {
        const char* name;
        bool denied;
        RECT placed;
    } cases[] = {
        {"the query fails: sized as unaware", true, {1911, 0, 2980, 1089}},
        {"the process answers that it is aware: the column as it is", false, {1911, 0, 2890, 1089}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
            for (Platform::DesktopProcess& process : desktop.processes) {
                if (process.id == PartitionTests::kAwarenessDeniedId) {
                    process.dpiAwarenessDenied = c.denied;
                }
            }
        }));
        // The second row snaps the same window to the same cell again. It is still placed anew,
        // because its width no longer matches what the cell now asks for.
        tracker_->SnapToCell(guarded_, PackCell(0, 2, 1), false);
        EXPECT_EQ(NormalRect(guarded_), c.placed) << c.name;
    }
}

// A minimum size past the 32-bit range, itself or once scaled for an unaware
// process, places the window to the range's end; its frame goes no further.
TEST_F(WindowsMgrTest, TrackSizesPastTheRangePlaceTheWindowToTheRangesEnd)
{
    constexpr LONG Max = std::numeric_limits<LONG>::max();
    // In the third row 500 * 2000000000 / 96 is over ten thousand million, far past 2147483647, so
    // the edge stops there. The left edge shows that the frame stays modest even at such a DPI:
    // 1896 is 24 pixels out from 1920.
    const struct {
        const char* name;
        HWND window;
        std::uint32_t cell;
        POINT minTrack;
        UINT secondDpi;
        RECT placed;
    } cases[] = {
        {"aware, the minimum at the range's end", notepad_, PackCell(0, 1, 2), {Max, Max}, 144, {954, 0, Max, Max}},
        {"unaware, the minimum past the range at 144 DPI", legacy_, PackCell(0, 2, 1), {Max, Max}, 144,
         {1911, 0, Max, Max}},
        {"unaware, a DPI that scales a small minimum past the range", legacy_, PackCell(0, 2, 1), {500, 400},
         2000000000, {1896, 0, Max, Max}},
    };
    for (const auto& c : cases) {
        // Both the minimum size and the DPI are set for each row, as they stay on the simulated
        // desktop and the second and third rows share a window.
        ChangeWindow(c.window, [&](Platform::DesktopWindow& w) { w.minTrack = c.minTrack; });
        SetSecondMonitorDpi(c.secondDpi);
        tracker_->SnapToCell(c.window, c.cell, false);
        EXPECT_EQ(NormalRect(c.window), c.placed) << c.name;
    }
}

TEST_F(WindowsMgrTest, AFailedPlacementLeavesNoRecordAndAFailedMoveIsMadeHere)
{
    // From here the service double turns requests down. The two kinds of window then differ: a
    // refused placement ends the snap, while a refused move is done locally and still recorded.
    service_.refuse = true;
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);
    EXPECT_FALSE(IsRecorded(notepad_));

    // The service refused the move; the window is moved here all the same.
    tracker_->SnapToCell(dialog_, PackCell(0, 1, 2), false);
    EXPECT_EQ(WindowRect(dialog_).left, CellOf(1, 2).left);
    EXPECT_TRUE(IsRecorded(dialog_));
}

TEST_F(WindowsMgrTest, MissingCellsAndDisplaysSnapNothing)
{
    // A cell number the layout does not have, a display that is not there, and a value of all
    // zeros. None may reach the service or leave a record.
    for (std::uint32_t cell : {PackCell(0, 1, 99), PackCell(0, 7, 1), 0u}) {
        tracker_->SnapToCell(notepad_, cell, false);
    }
    EXPECT_TRUE(service_.Calls().empty());
    EXPECT_TRUE(tracker_->Snapped().empty());
}

// Where the snap put the window (fitted, frame-widened, at its own size) is
// where the drag's end finds it: the record stays; one pixel off, it goes.
TEST_F(WindowsMgrTest, ADropKeepsTheRecordOnlyWhileTheWindowIsWhereTheSnapPutIt)
{
    // Each row places its window by another path, since the position to compare with is the
    // adjusted one, not the cell. Comparing with the plain cell would drop the record of every
    // frame-widened window at once.
    const struct {
        const char* name;
        HWND window;
        std::uint32_t cell;
    } cases[] = {
        {"frame widened", notepad_, PackCell(0, 1, 2)},
        {"own size", dialog_, PackCell(0, 1, 1)},
        {"half of a cell", notepad_, PackCell(3, 1, 1)},
        {"other DPI, unaware", legacy_, PackCell(0, 2, 2)},
    };
    for (const auto& c : cases) {
        HWND window = c.window;
        // The third row snaps a window that the first has moved and made the tracker forget, so it
        // starts a new record.
        tracker_->SnapToCell(window, c.cell, false);
        ASSERT_TRUE(IsRecorded(window)) << c.name;

        tracker_->ForgetIfMoved(window);
        EXPECT_TRUE(IsRecorded(window)) << c.name << ": dropped back where it was";

        const RECT now = WindowRect(window);
        // SWP_NOSIZE makes the two zeros for width and height count for nothing: the window shifts
        // by one pixel and keeps its size.
        ASSERT_TRUE(Platform::SetWindowPos(window, nullptr, now.left + 1, now.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        tracker_->ForgetIfMoved(window);
        EXPECT_FALSE(IsRecorded(window)) << c.name << ": dropped elsewhere";
    }
}

TEST_F(WindowsMgrTest, ResnapPutsWindowsBackUnlessTheirScreenHasAnotherLayout)
{
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);
    // Moved behind the tracker's back, so its record stays and the resnap has something to
    // correct.
    ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));

    partition_.layouts[1] = 4;
    // 0 means the windows of every screen; another number limits the resnap to that display. The
    // record was made under layout 1, so with layout 4 its cell number would mean another area.
    tracker_->ResnapAll(0);
    EXPECT_EQ(WindowRect(notepad_).left, 10) << "the layout changed: left alone";

    partition_.layouts[1] = 1;
    tracker_->ResnapAll(2);
    EXPECT_EQ(WindowRect(notepad_).left, 10) << "another screen's windows only";
    // The layout is the recorded one again and the screen matches. Being passed over twice has not
    // cost the window its record.
    tracker_->ResnapAll(1);
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
}

TEST_F(WindowsMgrTest, PlacingAtAFractionOfTheWorkAreaFitsTheWindowButRecordsNothing)
{
    // The members are the display, then left, top, width and height as parts of the work area: 0.5
    // * 1920 = 960. The rectangle is used as it is, with no frame added, unlike in a snap.
    EXPECT_TRUE(tracker_->PlaceAtFraction(notepad_, FractionRect{1, 0.5f, 0.0f, 0.5f, 1.0f}));
    EXPECT_EQ(NormalRect(notepad_), (RECT{960, 0, 1920, 1040}));

    // Narrower than the window's minimum track width: widened to it.
    EXPECT_TRUE(tracker_->PlaceAtFraction(notepad_, FractionRect{1, 0.0f, 0.0f, 0.1f, 0.5f}));
    EXPECT_EQ(NormalRect(notepad_), (RECT{0, 0, 500, 520}));

    // The corner is 0.25 * 1920 = 480 and 0.5 * 1040 = 520. The dialog keeps its 480 x 360, so the
    // size asked for has no effect.
    EXPECT_TRUE(tracker_->PlaceAtFraction(dialog_, FractionRect{1, 0.25f, 0.5f, 0.1f, 0.1f}));
    EXPECT_EQ(WindowRect(dialog_), (RECT{480, 520, 960, 880}));

    // Comparisons with NaN are false, so a check written as "too small or too large" would let it
    // through; it has to be refused expressly.
    EXPECT_FALSE(tracker_->PlaceAtFraction(notepad_, FractionRect{1, std::numeric_limits<float>::quiet_NaN(), 0, 1, 1}));
    EXPECT_TRUE(tracker_->Snapped().empty());
}

TEST_F(WindowsMgrTest, RecordsFollowTheirScreensLabelsWhenTheScreensAreRearranged)
{
    tracker_->SnapToCell(notepad_, PackCell(0, 1, 2), false);
    tracker_->SnapToCell(legacy_, PackCell(0, 2, 1), false);

    // The two monitors change places.
    Platform::SimulatedMachine machine = Simulators::MakeTwoMonitorMachine();
    auto& outputs = machine.adapters.at(0).outputs;
    // The monitors swap outputs while the outputs stay: the screen that was display 1 is now
    // display 2, and its window's record has to go with it.
    std::swap(outputs.at(0).monitors, outputs.at(1).monitors);
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    displays_.Enumerate();
    // Comes after the enumeration, because it matches the old labels with the new list of
    // displays.
    tracker_->RemapSnappedDisplays();

    std::map<HWND, std::uint32_t> displays;
    for (const SnappedWindow& record : tracker_->Snapped()) {
        // Only the display part of the packed cell changes; the cell number is the one from the
        // snap.
        displays[record.window] = PackedDisplay(record.cell);
        EXPECT_EQ(PackedCellNumber(record.cell), record.window == notepad_ ? 2u : 1u);
    }
    EXPECT_EQ(displays, (std::map<HWND, std::uint32_t>{{notepad_, 2}, {legacy_, 1}}));

    // The second monitor is gone: its window is forgotten.
    tracker_->RebuildDisplayLabels();
    machine.adapters.at(0).outputs.at(1).monitors.clear();
    ASSERT_TRUE(Platform::SetCurrentMachine(machine));
    displays_.Enumerate();
    tracker_->RemapSnappedDisplays();
    ASSERT_EQ(tracker_->Snapped().size(), 1u);
    EXPECT_EQ(tracker_->Snapped()[0].window, legacy_);
}

TEST_F(WindowsMgrTest, TheWindowListLeavesOutHungUntitledAndSlowWindows)
{
    HWND untitled = nullptr;
    HWND slow = nullptr;
    HWND prompt = nullptr;
    // The titles answer after 80 and 20 milliseconds. The first is too late for the list and the
    // second is not, so the limit lies between them.
    ASSERT_TRUE(Platform::UpdateCurrentDesktop([&](Platform::VirtualDesktop& desktop) {
        untitled = Handle(Simulators::AddWindow(desktop, "Untitled", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                                RECT{0, 0, 300, 300}, PartitionTests::kNotepadId)
                              .handle);
        auto& late = Simulators::AddWindow(desktop, "Slow", "Slow", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                           RECT{0, 0, 300, 300}, PartitionTests::kNotepadId);
        late.textDelayMs = 80;
        slow = Handle(late.handle);
        auto& quick = Simulators::AddWindow(desktop, "Prompt", "Prompt", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                            RECT{0, 0, 300, 300}, PartitionTests::kNotepadId);
        quick.textDelayMs = 20;
        prompt = Handle(quick.handle);
    }));

    std::map<HWND, std::string> windows;
    EXPECT_TRUE(tracker_->EnumerateTopWindows(windows));

    EXPECT_EQ(windows[notepad_], "Untitled - Notepad");
    EXPECT_EQ(windows.count(prompt), 1u);
    // Looked up with count, since operator[] would add the very entry whose absence is checked.
    // edit_ is a child window and so no top-level one.
    for (HWND missing : {hung_, untitled, slow, edit_}) {
        EXPECT_EQ(windows.count(missing), 0u);
    }
}

TEST_F(WindowsMgrTest, ADropOnThePanelSnapsIntoTheCellUnderTheCursorOrHandsOnAFraction)
{
    // {0, 0, -1, -1}, with its right edge left of its left one, means that there is no such
    // rectangle. With neither set the panel handles the drop itself; otherwise the tracker posts a
    // message with the fraction.
    const struct {
        const char* name;
        RECT dropRect;
        RECT frameDropRect;
        std::uint32_t posted; // 0: the panel's own drop
    } cases[] = {
        {"over a cell", {0, 0, -1, -1}, {0, 0, -1, -1}, 0},
        {"over several cells", {10, 20, 60, 70}, {0, 0, -1, -1}, DP_MSG_SNAP_TO_NEW_CELL},
        {"over part of a screen", {0, 0, -1, -1}, {30, 40, 50, 60}, DP_MSG_PLACE_AT_FRACTION},
    };
    for (const auto& c : cases) {
        auto panel = std::make_shared<PanelDouble>();
        Build({nullptr, panel});
        ASSERT_TRUE(Platform::SetCursorPos(700, 300));
        panel->dragged = notepad_;
        // The 2 is the screen the drop was over; it must come out again as the display of the
        // posted fraction. The queue is emptied next, so that messages from building the tracker
        // are not counted.
        panel->state = PanelDropState{c.dropRect, c.frameDropRect, 2};
        (void)PartitionMessageQueue::TakeAll();

        tracker_->DropOnPanel(notepad_);

        std::vector<PartitionMessage> posted = PartitionMessageQueue::TakeAll();
        ASSERT_FALSE(posted.empty()) << c.name;
        // This one must come last in each case, after any message that places the window.
        EXPECT_EQ(posted.back(), (PartitionMessage{DP_MSG_PREVIEW_CELL, 0, 0, 0})) << c.name;
        if (c.posted == 0) {
            EXPECT_EQ(posted.size(), 1u) << c.name;
            ASSERT_EQ(panel->drops.size(), 1u) << c.name;
            EXPECT_EQ(panel->drops[0].x, 700);
        } else {
            ASSERT_EQ(posted.size(), 2u) << c.name;
            EXPECT_TRUE(panel->drops.empty()) << c.name;
            EXPECT_EQ(posted[0].message, c.posted) << c.name;
            EXPECT_EQ(posted[0].param1, reinterpret_cast<std::uintptr_t>(notepad_)) << c.name;
            // param2 carries the address of a heap object. Taking it makes the unique_ptr its
            // owner, so it is freed here in place of the dispatcher, which does not run in this
            // test.
            const std::unique_ptr<FractionRect> where = TakeFromMessage(posted[0].param2);
            ASSERT_NE(where, nullptr);
            EXPECT_EQ(where->display, 2);
        }
        // The drag is over in all three cases, whoever handled the drop: no window may stay marked
        // as dragged, and the reset must be the panel's last call.
        EXPECT_EQ(panel->dragged, nullptr) << c.name;
        EXPECT_EQ(panel->told.back(), "ResetDropState") << c.name;
    }
}

// The dispatcher's start builds the tracker; its stop withdraws it and the
// manager before they go, so a caller never finds a destroyed one.
class TrackerDispatchTest : public WindowsMgrTest {
protected:
    void Start(std::shared_ptr<ISendToPanel> panel = nullptr)
    {
        DPMsgDispatcher::Hooks hooks;
        // The dispatcher builds its own tracker from this, on the fixture's doubles; the base
        // fixture's tracker_ is another object. The panel is captured by value, so it lives as
        // long as the hook.
        hooks.makeTracker = [this, panel]() -> std::shared_ptr<IWindowTracker> {
            return std::make_shared<WindowsMgr>(&displays_, &partition_, &service_,
                                                WindowsMgr::Parts{nullptr, panel});
        };
        hooks.snapped = [this](HWND window) {
            snapped_.push_back(window);
            // Raised after the window is stored. A test that has seen the atomic count reach its
            // value can then read the vector without a lock.
            ++carriedOut_;
        };
        dispatcher_.Start(std::move(hooks));
    }
    // A snap message after the others shows when they have been carried out.
    void WaitForSnaps(int count)
    {
        // The count runs from the start of the test, not from the last wait, so a second wait
        // needs the running total.
        while (carriedOut_.load() < count) {
            std::this_thread::yield();
        }
    }
    // Stopped here, while the vector, the counter and the doubles that the hooks use are still
    // alive.
    ~TrackerDispatchTest() override { dispatcher_.Stop(); }

    // Presses on the caption, makes the `change` (once the drag start has read
    // the window), then moves the mouse, stepping the clock until `done`.
    void PressThenMove(HWND window, const std::function<void()>& change, const std::function<bool()>& done)
    {
        ASSERT_TRUE(Platform::SetCursorPos(1400, 10));
        // The window's bits go in twice, as first and last parameter. State 1 shows that the
        // dispatcher's thread has taken the drag start; a change made before that would be read as
        // the starting position.
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_START, Bits(window), 0, Bits(window)});
        while (dispatcher_.Drag().state != 1) {
            std::this_thread::yield();
        }
        change();
        ASSERT_TRUE(Platform::SetCursorPos(1420, 20));
        // A bound for a broken build only; the clock steps are what moves the drag on.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            // Each step lets one mouse poll fall due. Nothing happens on the drag without these
            // steps, as its waits run on the test's clock.
            TestClock().Advance(std::chrono::milliseconds(WindowDrag::MousePollMs));
            std::this_thread::yield();
        }
        ASSERT_TRUE(done());
    }

    // Polled until true while another thread moves the window, so a failed read is just a no and
    // not a test failure.
    static bool HasSize(HWND window, LONG width, LONG height)
    {
        RECT rect{};
        return Platform::GetWindowRect(window, &rect) && rect.right - rect.left == width &&
               rect.bottom - rect.top == height;
    }

    std::vector<HWND> snapped_;
    std::atomic<int> carriedOut_{0};
    DPMsgDispatcher dispatcher_;
};

TEST_F(TrackerDispatchTest, ASnapMessagePlacesTheWindowAndTellsOfTheSnap)
{
    Start();
    PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(notepad_), PackCell(0, 1, 2), 0});
    WaitForSnaps(1);
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
    EXPECT_EQ(snapped_, (std::vector<HWND>{notepad_}));
}

TEST_F(TrackerDispatchTest, AFractionMessagePlacesTheWindowAndFreesItsRectangle)
{
    Start();
    auto where = std::make_unique<FractionRect>(FractionRect{1, 0.0f, 0.0f, 0.5f, 1.0f});
    // ReleaseToMessage gives the rectangle to the message: from here the receiver owns it and the
    // sender must not touch it.
    PartitionMessageQueue::Post({DP_MSG_PLACE_AT_FRACTION, Bits(notepad_), ReleaseToMessage(std::move(where)), 0});
    // Without a tracker's use for it, the record is freed all the same.
    PartitionMessageQueue::Post({DP_MSG_SNAP_TO_NEW_CELL, Bits(notepad_),
                                 ReleaseToMessage(std::make_unique<FractionRect>()), 0});
    // Placing at a fraction raises no snap count, so a snap of another window marks the point
    // where both messages before it have been carried out.
    PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(dialog_), PackCell(0, 1, 2), 0});
    WaitForSnaps(1);
    EXPECT_EQ(NormalRect(notepad_), (RECT{0, 0, 960, 1040}));
}

TEST_F(TrackerDispatchTest, DraggingASnappedWindowGivesItItsSizeFromBeforeTheSnapAtOnce)
{
    Start();
    PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(notepad_), PackCell(0, 1, 2), 0});
    WaitForSnaps(1);
    // 1927 - 954 = 973: the size of the cell with its frame, so the 800 x 600 below can come only
    // from the record.
    ASSERT_TRUE(HasSize(notepad_, 973, 1047));

    // The window itself is not moved; the mouse moving with the button's drag under way is enough
    // to give the size back.
    PressThenMove(notepad_, [] {}, [this] { return HasSize(notepad_, 800, 600); });
}

TEST_F(TrackerDispatchTest, AWindowDraggedAwayOpensThePanelWhichTakesItsDrop)
{
    auto panel = std::make_shared<PanelDouble>();
    Start(panel);
    // The window follows the mouse, as a system move does.
    PressThenMove(
        notepad_,
        [this] { ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 120, 110, 0, 0, SWP_NOSIZE | SWP_NOZORDER)); },
        [this] { return dispatcher_.Drag().state == 2; });
    PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_END, Bits(notepad_), 0, Bits(notepad_)});
    PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(dialog_), PackCell(0, 1, 1), 0});
    WaitForSnaps(1);
    // The calls are written on the dispatcher's thread; with it stopped, the list can be read here
    // without a lock.
    dispatcher_.Stop();

    const std::vector<std::string> expected{"Create", "PlaceNearCursor", "Show", "Hide", "ResetDropState", "Hide"};
    EXPECT_EQ(std::vector<std::string>(panel->told.begin() + 2, panel->told.end()), expected)
        << "after the tracker's Rebuild and Redraw";
    ASSERT_EQ(panel->drops.size(), 1u);
    // The drop is handed the cursor's position at the end of the drag, not the 1400 where it
    // began.
    EXPECT_EQ(panel->drops[0].x, 1420);
    EXPECT_EQ(panel->dragged, nullptr);
}

TEST_F(TrackerDispatchTest, StopWithdrawsTheTrackerAndManagerBeforeTheyGo)
{
    Start();
    // A shared_ptr of its own keeps the tracker alive past the stop. The two global accessors must
    // be empty by then, so that new callers get null while this one goes on working.
    std::shared_ptr<IWindowTracker> held = CurrentWindowTracker();
    ASSERT_NE(held, nullptr);
    ASSERT_EQ(CurrentPartitionManager(), held->PartitionManager());

    dispatcher_.Stop();

    EXPECT_EQ(CurrentWindowTracker(), nullptr);
    EXPECT_EQ(CurrentPartitionManager(), nullptr);
    // A caller that took it before the stop still has a whole tracker.
    std::map<HWND, std::string> windows;
    EXPECT_TRUE(held->EnumerateTopWindows(windows));
    EXPECT_EQ(windows.count(notepad_), 1u);
}

// The whole road: the partition plug-in's snap request, its message thread,
// the tracker and the display-service plug-in.
class ServicePlugin : public PlugInBase, public Testing::WindowServiceDouble {
public:
    explicit ServicePlugin(IProduct* owner) : PlugInBase(owner, PluginIds::DisplayService) {}
};

class SnapEvents : public IDataEvent {
public:
    void OnDataEvent(std::uint32_t, const DataEventArgs* args) override
    {
        // Other data events pass through the same listener and are ignored. Events come from the
        // plug-in's thread while the test polls, so both sides take the lock and the test gets a
        // copy.
        if (const auto* snap = dynamic_cast<const DPSnapEventArgs*>(args)) {
            std::lock_guard lock(mutex);
            snapped.push_back(snap->window);
        }
    }
    std::vector<HWND> Snapped()
    {
        std::lock_guard lock(mutex);
        return snapped;
    }
    std::mutex mutex;
    std::vector<HWND> snapped;
};

class PartitionPluginSnapTest : public PartitionTests::PartitionDesktopTest {
protected:
    PartitionPluginSnapTest()
    {
        // Set before any plug-in can be made from the factories registered below.
        DPSync::SetOwnerThreadsForTest(false);
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::DisplayService,
                          Testing::MakePluginFactory([](IProduct* owner) { return new ServicePlugin(owner); }));
        product_.Register(PluginIds::Partition, Testing::MakePluginFactory([](IProduct* owner) {
                              return new DesktopPartitonPlugin(owner);
                          }));
        product_.AddListener(EventType::Data, PluginIds::Partition, &events_);
    }
    ~PartitionPluginSnapTest() override
    {
        // A clock that runs on by itself would let the plug-in's stop give up
        // on its window thread's tear-down before the plug-in is deleted.
        TestClock().SetAutoAdvance(false);
        // The listener goes first, as the product holds a plain pointer to it and events_ is
        // destroyed before product_. The plug-ins are deleted next, while the state behind DPSync
        // is still there for them.
        product_.RemoveListener(EventType::Data, PluginIds::Partition, &events_);
        product_.DeletePlugins();
        DPSync::Destroy();
        DPSync::SetOwner(false);
    }

    Testing::PluginTestProduct product_;
    SnapEvents events_;
};

TEST_F(PartitionPluginSnapTest, SnapWindowAtPlacesNotepadThroughTheServiceAndTellsOfTheSnap)
{
    auto* service = dynamic_cast<ServicePlugin*>(product_.GetPlugin(PluginIds::DisplayService));
    auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(product_.GetPlugin(PluginIds::Partition));
    ASSERT_NE(service, nullptr);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->GetState(), IPlugin::Ready);
    // The layout comes before the snap: cell 2 exists only once display 1 has its two columns.
    plugin->SetLayoutType(1, 1);
    plugin->SnapWindowAt(1, 2, 0, notepad_, 0);
    // The event is raised once the window has been placed, so after it the position and the
    // service's calls can be read.
    while (events_.Snapped().empty()) {
        std::this_thread::yield();
    }

    EXPECT_EQ(events_.Snapped(), (std::vector<HWND>{notepad_}));
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047}));
    ASSERT_EQ(service->Calls().size(), 2u);
    EXPECT_EQ(service->Calls()[0].operation, "SetWindowPlacement");
    plugin->Stop();
    // Stopping the plug-in must also withdraw the tracker from the global accessor, as stopping
    // the dispatcher alone does.
    EXPECT_EQ(CurrentWindowTracker(), nullptr);
}

// A display change on the two-monitor machine, carried out by the plug-in's
// own message thread with its manager and tracker: the second monitor goes,
// then comes back at another resolution.
TEST_F(PartitionPluginSnapTest, AMonitorRemovedAndAddedClosesTheGridsRemapsAndResnapsAndRebuildsThePanel)
{
    product_.postToThreads = true; // the overlay windows are made on the plug-in's window thread
    auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(product_.GetPlugin(PluginIds::Partition));
    auto* displays = dynamic_cast<Testing::MachineDisplaysPlugin*>(product_.GetPlugin(PluginIds::Displays));
    ASSERT_NE(plugin, nullptr);
    ASSERT_NE(displays, nullptr);
    ASSERT_EQ(plugin->GetState(), IPlugin::Ready);
    // The running total of snap events expected so far; snaps made outside the marker below have
    // to be added by hand.
    std::size_t snaps = 0;
    // Snaps after the messages posted before it: a marker of their end.
    const auto carriedOut = [&] {
        // Uses orphan_, a window that no other step looks at, so the marker's own snap disturbs
        // nothing that is checked.
        plugin->SnapWindowAt(1, 1, 0, orphan_, 0);
        ++snaps;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (events_.Snapped().size() < snaps && std::chrono::steady_clock::now() < giveUp) {
            std::this_thread::yield();
        }
        // An exact count: if putting windows back after a display change also raised snap events,
        // it would fail here.
        ASSERT_EQ(events_.Snapped().size(), snaps);
    };
    // Copied before the monitor is unplugged, so that the very same one can be plugged in again
    // later.
    const Platform::MachineMonitor monitorTwo = Platform::CurrentMachine()->adapters.front().outputs.back().monitors.at(0);
    const auto configurationChanged = [&] {
        // The list is refreshed before the event goes out, because whoever hears the event reads
        // the new list.
        displays->Enumerate();
        const DataEventArgs changed("ConfigChanged");
        product_.RaiseData(PluginIds::Displays, &changed);
    };
    // The second output's monitor unplugged, or `monitor` plugged in showing `desktop`.
    const auto changeMonitorTwo = [&](bool plugged, RECT desktop, const Platform::MachineMonitor& monitor) {
        ASSERT_TRUE(Platform::UpdateCurrentMachine([&](Platform::SimulatedMachine& machine) {
            auto& second = machine.adapters.front().outputs.back();
            second.attachedToDesktop = plugged;
            second.desktop = desktop;
            second.monitors.clear();
            if (plugged) {
                second.monitors.push_back(monitor);
            }
        }));
        configurationChanged();
    };
    // Asked for anew at each use, so the checks look at whatever manager and tracker are current
    // then.
    const auto manager = [] { return std::dynamic_pointer_cast<PartitionMgr>(CurrentPartitionManager()); };
    const auto tracker = [] { return CurrentWindowTracker(); };

    plugin->SetLayoutType(1, 1);
    plugin->SetLayoutType(2, 1);
    plugin->SnapWindowAt(1, 2, 0, notepad_, 0);
    plugin->SnapWindowAt(2, 1, 0, dialog_, 0);
    snaps += 2;
    plugin->ShowGrids(0, 0);
    carriedOut();
    ASSERT_TRUE(PartitionOverlay::Customising());
    // The grid of display 1, whose monitor stays. It has to close as well: a change of displays
    // ends the whole customising, not just the part on the lost screen.
    HWND firstGrid = PartitionOverlay::GridWindowOf(1);
    ASSERT_TRUE(Platform::IsWindowVisible(firstGrid));
    auto panel = std::dynamic_pointer_cast<SendToPanel>(tracker()->SendToPanel());
    ASSERT_NE(panel, nullptr);
    const SIZE twoScreens = panel->PanelSize();
    ASSERT_TRUE(tracker()->RestoreRectOf(dialog_));
    // Off its cell but still recorded, so that the resnap after the change can be seen.
    ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    // From here the clock runs on by itself through the change's settling waits
    // (the overlay windows, which wait for their making on it, exist by now).
    TestClock().SetAutoAdvance(true);

    // The second monitor goes.
    changeMonitorTwo(false, RECT{1920, 0, 3840, 1080}, monitorTwo);
    carriedOut();
    EXPECT_FALSE(PartitionOverlay::Customising()) << "the grids closed";
    EXPECT_FALSE(Platform::IsWindowVisible(firstGrid));
    EXPECT_EQ(manager()->DisplayIndexes(), (std::vector<std::uint32_t>{1}));
    EXPECT_EQ(NormalRect(notepad_), (RECT{954, 0, 1927, 1047})) << "snapped again into its cell";
    EXPECT_FALSE(tracker()->RestoreRectOf(dialog_)) << "its display is gone";
    const SIZE oneScreen = panel->PanelSize();
    EXPECT_NE(oneScreen.cx, twoScreens.cx) << "the panel has one screen left";

    // It comes back at 1280 x 1024: its area is read again and its layout built on it.
    ASSERT_TRUE(Platform::SetWindowPos(dialog_, nullptr, 2200, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    changeMonitorTwo(true, RECT{1920, 0, 3200, 1024}, monitorTwo);
    carriedOut();
    EXPECT_EQ(manager()->DisplayIndexes(), (std::vector<std::uint32_t>{1, 2}));
    std::vector<RECT> cells;
    for (const PartitionCell& cell : manager()->CellsOf(2)) {
        cells.push_back(cell.rect);
    }
    // The whole area is cell 0, then come the two columns. Half of 1280 is 640, so the first ends
    // at 1920 + 640 = 2560 and the second begins at 2561.
    EXPECT_EQ(cells, (std::vector<RECT>{{1920, 0, 3200, 1024}, {1920, 0, 2560, 1024}, {2561, 0, 3200, 1024}}));
    EXPECT_EQ(WindowRect(dialog_).left, 2200) << "forgotten, so not snapped back";
    EXPECT_NE(panel->PanelSize().cx, oneScreen.cx);

    // Another monitor in its place: the screens' labels follow it, so a window
    // snapped on it keeps its record through the next change and is put back.
    changeMonitorTwo(true, RECT{1920, 0, 3200, 1024}, Simulators::MakeMonitor("three", "NVK", 3, "Three"));
    carriedOut();
    plugin->SnapWindowAt(2, 1, 0, dialog_, 0);
    ++snaps;
    carriedOut();
    // Remembered as the place to come back to; the window is then moved away by hand.
    const RECT placed = WindowRect(dialog_);
    ASSERT_TRUE(Platform::SetWindowPos(dialog_, nullptr, 2000, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    // The event without any real change: records must survive it, and recorded windows go back to
    // their cells.
    configurationChanged();
    carriedOut();
    EXPECT_TRUE(tracker()->RestoreRectOf(dialog_));
    EXPECT_EQ(WindowRect(dialog_), placed);
}

// A drag start reads the left button locally; where that says nothing, the
// display service's view decides whether the drag goes on (a snapped window
// then gets its size from before the snap back) or ends.
TEST_F(PartitionPluginSnapTest, ADragStartAsksTheServiceForTheButtonOnlyWhenTheLocalStateSaysNothing)
{
    auto* service = dynamic_cast<ServicePlugin*>(product_.GetPlugin(PluginIds::DisplayService));
    auto* plugin = dynamic_cast<DesktopPartitonPlugin*>(product_.GetPlugin(PluginIds::Partition));
    ASSERT_NE(service, nullptr);
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->GetState(), IPlugin::Ready);
    plugin->SetLayoutType(1, 1);
    constexpr int LeftButton = 0x01;
    // As in GetAsyncKeyState, 0x8000 means down now and 0x0001 pressed since the last query but up
    // again. The service is asked only if the local value is 0, and of its answers only the 0x0001
    // ends the drag. 0x8000 does not fit a signed 16-bit value, hence the casts.
    const struct {
        const char* name;
        SHORT local;
        std::int16_t service;
        bool asked;
        bool goesOn;
    } cases[] = {
        {"a release only the service saw ends it", 0, 0x0001, true, false},
        {"the service has the button down", 0, static_cast<std::int16_t>(0x8000), true, true},
        {"the service says nothing either", 0, 0, true, true},
        {"the local state has it down: the service is not asked", static_cast<SHORT>(0x8000), 0x0001, false, true},
    };
    std::size_t snaps = 0;
    const auto waitForSnaps = [&](std::size_t count) {
        // The clock moves the drag start's mouse polls on; real time only bounds a broken run.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (LONG step = 0; events_.Snapped().size() < count && std::chrono::steady_clock::now() < giveUp; ++step) {
            ASSERT_TRUE(Platform::SetCursorPos(1400 + 20 * (step % 2), 10)); // the mouse moves, whenever it was read
            TestClock().Advance(std::chrono::milliseconds(WindowDrag::MousePollMs));
            std::this_thread::yield();
        }
        ASSERT_EQ(events_.Snapped().size(), count);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from the snapped position. After the first row the window still fills
        // its cell, so the second row's snap has nothing to move, yet it must raise its event for
        // the wait to end.
        plugin->SnapWindowAt(1, 2, 0, notepad_, 0);
        waitForSnaps(++snaps);
        ASSERT_EQ(WindowRect(notepad_), (RECT{954, 0, 1927, 1047}));

        Platform::SetAsyncKeyStateForTest(LeftButton, c.local);
        service->keyState = c.service;
        // The double counts queries from its creation, so a row looks at the difference.
        const int asked = service->KeyStateAsks();
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_START, Bits(notepad_), 0, Bits(notepad_)});
        plugin->SnapWindowAt(1, 1, 0, dialog_, 0); // carried out once the drag start is done
        waitForSnaps(++snaps);

        EXPECT_EQ(service->KeyStateAsks() - asked, c.asked ? 1 : 0);
        const RECT now = WindowRect(notepad_);
        // 800 x 600 if the drag went on and gave the earlier size back, 973 x 1047 if it ended and
        // left the window in its cell.
        EXPECT_EQ(now.right - now.left, c.goesOn ? 800 : 973);
        EXPECT_EQ(now.bottom - now.top, c.goesOn ? 600 : 1047);
    }
}

// The system shell's own windows, such as its search, are never offered
// among the windows to find and snap, by either partition plug-in.
template <class Plugin>
class ShellWindowTest : public PartitionTests::PartitionDesktopTest {
protected:
    static constexpr DWORD ShellProcess = 702;

    ShellWindowTest()
    {
        DPSync::SetOwnerThreadsForTest(false);
        // The shell's process and its search window are on the desktop before any plug-in is
        // registered. The window is visible and has a title, so neither of those can be what keeps
        // it off the list.
        EXPECT_TRUE(Platform::UpdateCurrentDesktop([](Platform::VirtualDesktop& desktop) {
            Simulators::AddProcess(desktop, ShellProcess,
                                   "C:\\Windows\\SystemApps\\MicrosoftWindows.Client.CBS_cw5n1h2txyewy\\SearchHost.exe");
            Simulators::AddWindow(desktop, "Windows.UI.Core.CoreWindow", "Search", WS_POPUP | WS_VISIBLE,
                                  RECT{0, 400, 600, 1040}, ShellProcess);
        }));
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::DisplayService,
                          Testing::MakePluginFactory([](IProduct* owner) { return new ServicePlugin(owner); }));
        product_.Register(PluginIds::Partition,
                          Testing::MakePluginFactory([](IProduct* owner) { return new Plugin(owner); }));
    }
    ~ShellWindowTest() override
    {
        // The plug-ins are deleted before DPSync's state, which they may still use while they
        // stop.
        product_.DeletePlugins();
        DPSync::Destroy();
        DPSync::SetOwner(false);
    }

    // The titles under "Find Windows" of the tray's partition section.
    std::vector<std::string> FoundWindows()
    {
        HMENU menu = Platform::CreatePopupMenu();
        EXPECT_EQ(DPMenu().AppendPartitionSection(menu, DPMenu::WithWindowList), menu);
        std::vector<std::string> titles;
        for (const Platform::MenuItem& item : Platform::MenuItems(menu)) {
            for (const Platform::MenuItem& window : item.subItems) {
                titles.push_back(window.text);
            }
        }
        Platform::DestroyMenu(menu);
        return titles;
    }

    Testing::PluginTestProduct product_;
};

using PartitionPlugins = ::testing::Types<DesktopPartitonPlugin, DPPlugin_Vistrel>;
TYPED_TEST_SUITE(ShellWindowTest, PartitionPlugins);

TYPED_TEST(ShellWindowTest, TheShellsSearchIsNeverAmongTheWindowsToFind)
{
    // The members belong to a base class that depends on the template's type, so they are found
    // only through this->.
    auto* plugin = dynamic_cast<TypeParam*>(this->product_.GetPlugin(PluginIds::Partition));
    ASSERT_NE(plugin, nullptr);
    ASSERT_EQ(plugin->GetState(), IPlugin::Ready);
    const HWND search = Platform::FindWindow("Windows.UI.Core.CoreWindow", "Search");
    ASSERT_NE(search, nullptr);

    const std::vector<std::string> found = this->FoundWindows();
    // Guards the next check: in an empty list the search would be absent as well, and that would
    // prove nothing.
    EXPECT_NE(std::find(found.begin(), found.end(), "Untitled - Notepad"), found.end());
    EXPECT_EQ(std::find(found.begin(), found.end(), "Search"), found.end());
    // Leaving it off the list is not enough: a direct question about the window must be answered
    // the same way.
    EXPECT_FALSE(plugin->IsSnappableWindow(search));

    // A window whose process cannot be opened is not known to be the shell's: it is listed.
    Platform::SetProcessFaultForTest(TestFixture::ShellProcess, Platform::ProcessFault::Open, true);
    const std::vector<std::string> unopened = this->FoundWindows();
    EXPECT_NE(std::find(unopened.begin(), unopened.end(), "Search"), unopened.end());
}

} // namespace
} // namespace Lumira
