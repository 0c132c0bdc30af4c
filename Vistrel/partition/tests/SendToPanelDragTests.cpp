// Dragging windows over the send-to panel as a user would: the product's
// partition plug-in, its window thread and layouts (two columns on screen 1,
// quadrants on screen 2), the message thread with the window tracker and its
// panel, and the display-service plug-in that places the windows.
#include "Vistrel/partition/windows/SendToPanel.h"

#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/DPPlugin_Vistrel.h"
#include "Vistrel/partition/DPSync.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/PartitionCell.h"
#include "Vistrel/partition/PartitionFeatures.h"
#include "Vistrel/partition/PartitionMgr.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"
#include "Vistrel/partition/windows/DPMainWindow.h"
#include "Vistrel/partition/windows/PartitionOverlayWindows.h"
#include "Vistrel/partition/WindowsMgr.h"

#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/plugins/testing/MachineDisplays.h"
#include "Vistrel/plugins/testing/PluginTestProduct.h"
#include "Vistrel/plugins/testing/WindowServiceDouble.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowPosition.h"
#include "Platform/gdiplus/LayeredWindows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

namespace Lumira {

void PrintTo(const RECT& r, std::ostream* os);

namespace {

// Is a plug-in and a window service at once, so it can be registered in the product and also be
// handed to the tracker as the service that places windows.
class ServicePlugin : public PlugInBase, public Testing::WindowServiceDouble {
public:
    explicit ServicePlugin(IProduct* owner) : PlugInBase(owner, PluginIds::DisplayService) {}
};

RECT RectOf(HWND window)
{
    RECT rect{};
    EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
    return rect;
}

// The product's plug-in with other feature bits.
class FlagsPartition : public DPPlugin_Vistrel {
public:
    FlagsPartition(IProduct* owner, std::uint32_t flags) : DPPlugin_Vistrel(owner), flags_(flags) {}
    // The window thread calls the overrides: the threads stop before they go.
    ~FlagsPartition() override { StopBeforeDestruction(); }
    std::uint32_t GetFeatureFlags() override { return flags_; }
    std::uint32_t GetFeatureFlagsFor(std::uint32_t) override { return flags_; }

private:
    // Set in the constructor and not changed afterwards, so the window thread can read it without
    // a lock.
    std::uint32_t flags_;
};

// Builds the product with its plug-ins and then runs its own dispatcher in place of the plug-in's.
// The helpers below act as the user's hand: they move the cursor, post the messages that a drag
// causes, and step the test clock until the message thread has reacted.
class PanelDragTest : public PartitionTests::PartitionDesktopTest {
protected:
    explicit PanelDragTest(std::uint32_t flags = PartitionFeature::ProductVariant)
    {
        DPSync::SetOwnerThreadsForTest(false);
        // The plug-in's own message thread stays off: this test's runs instead, so it can watch the drag.
        DPMsgDispatcher::SetHeldForTest(true);
        product_.postToThreads = true;
        // The factories have to be registered before the GetPlugin calls below, which obtain the
        // plug-ins through them.
        product_.Register(PluginIds::Displays, Testing::MakePluginFactory([](IProduct* owner) {
                              return new Testing::MachineDisplaysPlugin(owner);
                          }));
        product_.Register(PluginIds::DisplayService,
                          Testing::MakePluginFactory([](IProduct* owner) { return new ServicePlugin(owner); }));
        product_.Register(PluginIds::Partition, Testing::MakePluginFactory([flags](IProduct* owner) {
                              return new FlagsPartition(owner, flags);
                          }));
        plugin_ = dynamic_cast<DPPlugin_Vistrel*>(product_.GetPlugin(PluginIds::Partition));
        displays_ = dynamic_cast<Testing::MachineDisplaysPlugin*>(product_.GetPlugin(PluginIds::Displays));
        service_ = dynamic_cast<ServicePlugin*>(product_.GetPlugin(PluginIds::DisplayService));
        EXPECT_TRUE(plugin_ && displays_ && service_);
        EXPECT_EQ(plugin_->GetState(), IPlugin::Ready);
        (void)plugin_->SetLayoutType(1, 1);
        (void)plugin_->SetLayoutType(2, 4);
        (void)PartitionMessageQueue::TakeAll();

        // The hold has done its work once the plug-in is ready, and must be lifted before this
        // test starts its own dispatcher. Messages posted while the layouts were set have been
        // thrown away, so the dispatcher starts with an empty queue.
        DPMsgDispatcher::SetHeldForTest(false);
        // The hooks use this fixture's members, so the dispatcher must be stopped before those
        // members go.
        DPMsgDispatcher::Hooks hooks;
        hooks.layoutTypeOf = [this](std::uint32_t display) { return plugin_->GetLayoutType(display); };
        hooks.makeTracker = [this]() -> std::shared_ptr<IWindowTracker> {
            return std::make_shared<WindowsMgr>(displays_, plugin_, service_);
        };
        hooks.snapped = [this](HWND window) {
            // Called while the test thread may be reading the list, hence the lock.
            std::lock_guard lock(mutex_);
            snapped_.push_back(window);
        };
        // Made on the window thread, as the plug-in makes its own.
        RunOnWindowThread([this, hooks] {
            dispatcher_.Start(hooks);
            // Made now, so the message thread never waits for them while the test steps the clock.
            (void)PartitionOverlay::Create(DPMainWindow::Get(), true, plugin_->GetFeatureFlags());
        });
        tracker_ = CurrentWindowTracker();
        EXPECT_NE(tracker_, nullptr);
        panel_ = std::dynamic_pointer_cast<SendToPanel>(tracker_->SendToPanel());
        EXPECT_NE(panel_, nullptr);
    }
    ~PanelDragTest() override
    {
        // The order matters. The message thread stops first, because its hooks and tracker use the
        // plug-ins. The panel and tracker are released next, since the tracker was given plain
        // pointers to the plug-ins, and only then are the plug-ins deleted. The queue and the
        // shared state are reset last for the next test.
        dispatcher_.Stop();
        panel_.reset();
        tracker_.reset();
        product_.DeletePlugins();
        PartitionMessageQueue::Reset();
        DPSync::Destroy();
        DPSync::SetOwner(false);
    }

    // Runs the work on the plug-in's window thread and waits for it, so what the work creates can
    // be used after the call. A missing token would mean that the job was not posted to a thread.
    void RunOnWindowThread(std::function<void()> work)
    {
        std::shared_ptr<IWorkToken> token;
        const Delegate job(std::make_shared<ActionJob>([work](ActionJob&, JobResult&, IWorkToken*) { work(); }));
        ASSERT_TRUE(plugin_->RunOnWindowThread(job, &token, PostKind::Normal));
        ASSERT_NE(token, nullptr);
        (void)token->Wait(5000);
    }

    // Steps the clock until `done`; the bound only stops a broken build.
    void Until(const std::function<bool()>& done)
    {
        // The limit uses the real clock, because the test clock moves only when this loop advances
        // it and could not detect a hang.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < giveUp) {
            // One mouse poll per turn, so the drag code sees each step and not one long jump. The
            // yield gives the other threads a chance to act on it.
            TestClock().Advance(std::chrono::milliseconds(WindowDrag::MousePollMs));
            std::this_thread::yield();
        }
        // The condition is evaluated once more here, so it must give the same answer when asked
        // twice and must not use anything up.
        ASSERT_TRUE(done());
    }

    // Presses on the window's caption at `at` and moves it by one pixel, as the system's move loop does.
    void PressAndNudge(HWND window, POINT at)
    {
        // The cursor is placed before the start message, so that the drag begins at the intended
        // point.
        ASSERT_TRUE(Platform::SetCursorPos(at.x, at.y));
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_START, Bits(window), 0, Bits(window)});
        // State 1 is a press that has not moved yet. The window may move only after that, or the
        // movement could come before the drag has recorded where it started.
        Until([this] { return dispatcher_.Drag().state == 1; });
        const RECT rect = RectOf(window);
        ASSERT_TRUE(Platform::SetWindowPos(window, nullptr, rect.left + 1, rect.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        ASSERT_TRUE(Platform::SetCursorPos(at.x + 1, at.y));
        // State 2 is a real drag. The panel is waited for as well, because later steps work out
        // positions from its window.
        Until([this] { return dispatcher_.Drag().state == 2 && Platform::IsWindowVisible(panel_->PanelWindow()); });
    }

    // Moves only the cursor and reports a move; the window itself stays where it is. It does not
    // wait, so a caller that needs the reaction must use Until.
    void MoveTo(HWND window, POINT cursor)
    {
        ASSERT_TRUE(Platform::SetCursorPos(cursor.x, cursor.y));
        PartitionMessageQueue::Post({DP_MSG_WINDOW_MOVED, Bits(window), 0, Bits(window)});
    }

    // Ends the drag and returns once its drop has been carried out. Each call snaps one extra
    // window, the orphan, so a test that counts snapped windows must allow for it.
    void Release(HWND window)
    {
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_END, Bits(window), 0, Bits(window)});
        Until([this] { return dispatcher_.Drag().state == -1 && panel_->DraggedWindow() == nullptr; });
        // The drop has posted what it snaps; a snap of another window after it shows it carried out.
        PartitionMessageQueue::Post({DP_MSG_SNAP_WINDOW, Bits(orphan_), PackCell(0, 1, 1), 0});
        Until([this] {
            const std::vector<HWND> snapped = Snapped();
            // The orphan must appear once more than in earlier calls: the first release waits for
            // one entry, the second for two. An entry left from before cannot end the wait too
            // early.
            return static_cast<std::size_t>(std::count(snapped.begin(), snapped.end(), orphan_)) > sentinels_;
        });
        ++sentinels_;
    }

    // Returns a copy, since the list may grow on the message thread while the test looks at it.
    std::vector<HWND> Snapped()
    {
        std::lock_guard lock(mutex_);
        return snapped_;
    }

    // Gives the screen position of the middle of a cell's thumbnail. The cell's rectangle is
    // relative to its slot and the slot to the panel window, so both offsets and the panel's own
    // position are added. The panel must already be placed, and slots are indexed by the screen
    // number itself.
    POINT OverCell(std::uint32_t screen, std::uint32_t cell)
    {
        PanelThumbnail record;
        EXPECT_TRUE(panel_->GetThumbnailRecord(screen, record));
        const RECT slot = panel_->Slots()[screen].rect;
        const RECT& c = record.rects[cell];
        const RECT panel = RectOf(panel_->PanelWindow());
        return POINT{panel.left + slot.left + (c.left + c.right) / 2, panel.top + slot.top + (c.top + c.bottom) / 2};
    }

    // Asks the manager that the tracker uses, so expected rectangles follow the layout now in
    // force. A missing cell fails the test and gives an empty rectangle.
    RECT CellRect(std::uint32_t screen, std::uint32_t cell)
    {
        auto manager = std::dynamic_pointer_cast<PartitionMgr>(tracker_->PartitionManager());
        const std::optional<PartitionCell> found = manager->FindCell(PackCell(0, screen, cell));
        EXPECT_TRUE(found.has_value());
        return found ? found->rect : RECT{};
    }

    // Coordinates are relative to the panel window. Without an image, or outside it, the result is
    // 0, which cannot equal the opaque colours the tests look for.
    std::uint32_t PanelPixel(LONG x, LONG y)
    {
        const auto image = Platform::LayeredWindowImageForTest(panel_->PanelWindow());
        if (!image || x < 0 || y < 0 || x >= image->size.cx || y >= image->size.cy) {
            return 0;
        }
        return image->argb[static_cast<std::size_t>(y * image->size.cx + x)];
    }

    Testing::PluginTestProduct product_;
    DPPlugin_Vistrel* plugin_ = nullptr;
    Testing::MachineDisplaysPlugin* displays_ = nullptr;
    ServicePlugin* service_ = nullptr;
    DPMsgDispatcher dispatcher_;
    std::shared_ptr<IWindowTracker> tracker_;
    std::shared_ptr<SendToPanel> panel_;
    std::mutex mutex_;
    // Guarded by mutex_. The order is kept, so a test can tell which window was snapped first.
    std::vector<HWND> snapped_;
    // How many orphan snaps earlier releases have already seen; used only on the test thread.
    std::size_t sentinels_ = 0;
};

TEST_F(PanelDragTest, NotepadDraggedOntoTheSecondColumnOfScreen1SnapsThereAndADialogOntoScreen2KeepsItsSize)
{
    // With the top at 500, the press at (1000, 510) is ten pixels down, on the caption.
    ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    PressAndNudge(notepad_, {1000, 510});

    // Above the cursor, on the side the drag came from.
    RECT panel = RectOf(panel_->PanelWindow());
    // The panel is 552 by 170, and its bottom right corner is the point of the press, not the
    // cursor's position after the one-pixel nudge.
    EXPECT_EQ(panel, (RECT{1000 - 552, 510 - 170, 1000, 510}));

    MoveTo(notepad_, OverCell(1, 2));
    HWND preview = PartitionOverlay::PreviewWindow();
    // The highlight and the preview are different windows' work and may appear in either order, so
    // both are waited for. The preview is looked up each time because it may not exist at first.
    Until([&] {
        preview = PartitionOverlay::PreviewWindow();
        return panel_->HighlightVisible() && preview != nullptr && Platform::IsWindowVisible(preview);
    });
    EXPECT_EQ(RectOf(preview), CellRect(1, 2));
    // The picture now: the fill, the dashed line between the columns, the grey cell.
    EXPECT_EQ(PanelPixel(6 + 70, 6 + 80), 0xFF0085C3u);
    // Counts white pixels in one column over 154 - 16 = 138 rows. More than 60 shows that the line
    // is there, and fewer than 138 shows that it is dashed and not solid.
    int white = 0;
    for (LONG y = 16; y < 154; ++y) {
        white += PanelPixel(6 + 135, y) == 0xFFFFFFFFu ? 1 : 0;
    }
    EXPECT_GT(white, 60);
    EXPECT_LT(white, 138);
    // The fill has no red at all (0xFF0085C3), so a red value near 133 can only come from the grey
    // laid over it.
    EXPECT_NEAR(static_cast<int>((PanelPixel(6 + 200, 6 + 80) >> 16) & 0xFF), 133, 2) << "grey over the fill";

    Release(notepad_);
    // The dropped window comes before the orphan that Release adds.
    EXPECT_EQ(Snapped().front(), notepad_);
    WINDOWPLACEMENT placement;
    ASSERT_TRUE(Platform::GetWindowPlacement(notepad_, &placement));
    // Compared with the cell {961, 0, 1920, 1040}, the window reaches 7 pixels further to the
    // left, right and bottom: 954, 1927 and 1047. The top stays at 0.
    EXPECT_EQ(placement.rcNormalPosition, (RECT{954, 0, 1927, 1047}));
    EXPECT_TRUE(tracker_->RestoreRectOf(notepad_).has_value()) << "still recorded";
    EXPECT_FALSE(Platform::IsWindowVisible(panel_->PanelWindow()));
    EXPECT_EQ(panel_->DraggedWindow(), nullptr);

    // Dragged again, it has its size from before the snap at once.
    PressAndNudge(notepad_, {1400, 10});
    Until([this] {
        const RECT rect = RectOf(notepad_);
        return rect.right - rect.left == 800 && rect.bottom - rect.top == 600;
    });
    // Released on a slot but outside its cells: nothing snapped.
    panel = RectOf(panel_->PanelWindow());
    MoveTo(notepad_, {panel.left + 6 + 4, panel.top + 80});
    // Taken before the release, so that the difference is exactly what this drop adds.
    const std::size_t before = Snapped().size();
    Release(notepad_);
    EXPECT_EQ(Snapped().size(), before + 1) << "only the sentinel";

    // A dialog keeps its size at the top-left of the bottom-left quadrant of screen 2.
    PressAndNudge(dialog_, {500, 210});
    MoveTo(dialog_, OverCell(2, 2));
    // No wait for the highlight is needed here, because the end of the drag is queued behind the
    // move.
    Release(dialog_);
    const RECT dialog = RectOf(dialog_);
    EXPECT_EQ(dialog.left, 1920);
    // The upper quadrant ends at 1080 / 2 = 540, so the lower one starts at 541. Only the position
    // comes from the cell; the 480 by 360 size is the dialog's own.
    EXPECT_EQ(dialog.top, 541);
    EXPECT_EQ(dialog.right - dialog.left, 480);
    EXPECT_EQ(dialog.bottom - dialog.top, 360);
}

TEST_F(PanelDragTest, APreviewOfAPartOfAScreenShowsThatPartAndFreesItsRecord)
{
    // The record travels through the queue as a plain number. ReleaseToMessage gives up the
    // unique_ptr, so from then on the handler of the message owns the record and has to free it.
    auto where = std::make_unique<FractionRect>(FractionRect{2, 0.5f, 0.0f, 0.5f, 1.0f});
    PartitionMessageQueue::Post({DP_MSG_PREVIEW_RECT, Bits(notepad_), ReleaseToMessage(std::move(where)), 0});
    HWND preview = nullptr;
    Until([&] {
        preview = PartitionOverlay::PreviewWindow();
        return preview != nullptr && Platform::IsWindowVisible(preview);
    });
    // Half of screen 2, starting at its middle: 1920 + 0.5 * 1920 = 2880, and 960 pixels wide.
    EXPECT_EQ(RectOf(preview), (RECT{2880, 0, 3840, 1080}));
}

// Span choice in the panel (bit 0) and span cells in the tracker (bit 1).
class PanelSpanDragTest : public PanelDragTest {
protected:
    // The bits are passed down because the base constructor already creates the plug-in with them;
    // setting them later would be too late.
    PanelSpanDragTest() : PanelDragTest(PartitionFeature::ProductVariant | PartitionFeature::SpanChoice | PartitionFeature::SpanCells) {}
};

TEST_F(PanelSpanDragTest, ADropOnTheRightHalfOfAOneCellScreenMakesItTwoColumnsWithTheWindowInTheSecond)
{
    (void)plugin_->SetLayoutType(1, 0);
    // Has the dispatcher apply the stored type to screen 1, so that its cells change from two
    // columns to a single one.
    PartitionMessageQueue::Post({DP_MSG_APPLY_LAYOUT, 1, 0, 0});
    ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 600, 500, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
    PressAndNudge(notepad_, {1000, 510});
    Until([this] {
        PanelThumbnail record;
        // Two entries are the whole area and one cell. The drag must not go on before the panel
        // shows this, or the positions would come from the old columns.
        return panel_->GetThumbnailRecord(1, record) && record.count == 2;
    });

    // Into the cell, then onto its right fifth.
    const POINT middle = OverCell(1, 1);
    const RECT panel = RectOf(panel_->PanelWindow());
    MoveTo(notepad_, middle);
    // The cursor first has to enter the cell and be highlighted; the span is then chosen by moving
    // within it.
    Until([this] { return panel_->HighlightVisible(); });
    MoveTo(notepad_, {panel.left + 6 + 255, middle.y});
    // Span 4 is the right part of the cell. Waiting for it makes sure that the release acts on
    // this choice.
    Until([this] { return panel_->Span() == 4; });
    Release(notepad_);

    EXPECT_EQ(plugin_->GetLayoutType(1), 1);
    const auto tracker = std::dynamic_pointer_cast<WindowsMgr>(tracker_);
    ASSERT_NE(tracker, nullptr);
    // These are the tracker's own records of window and cell, not the fixture's list of snapped
    // windows.
    const std::vector<SnappedWindow> records = tracker->Snapped();
    const auto notepad = std::find_if(records.begin(), records.end(),
                                      [this](const SnappedWindow& r) { return r.window == notepad_; });
    ASSERT_NE(notepad, records.end());
    // The span has been turned into a layout: the window is recorded in cell 2 of the new columns
    // with span 0, not in cell 1 with span 4.
    EXPECT_EQ(notepad->cell, PackCell(0, 1, 2));
    // The panel's thumbnail follows the new layout.
    PanelThumbnail record;
    ASSERT_TRUE(panel_->GetThumbnailRecord(1, record));
    // The whole area and the two new columns, where there were two entries before the drop.
    EXPECT_EQ(record.count, 3);
}

} // namespace
} // namespace Lumira
