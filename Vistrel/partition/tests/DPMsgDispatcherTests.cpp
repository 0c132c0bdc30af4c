/*
 * Drives a message dispatcher from the outside: the tests post messages to the shared queue and
 * read what reached two recording doubles, one for the partition manager and one for the window
 * tracker. The fixture registers the doubles as the current ones; a test then starts the
 * dispatcher and posts its messages, often with a layout message last as a marker. Messages are
 * carried out in order, so once the marker is recorded the earlier ones are done. The doubles are
 * written on the dispatcher's thread and read on the test's, hence their locks and atomics.
 */
#include "Vistrel/partition/dispatch/DPMsgDispatcher.h"

#include "Platform/desktop/Menus.h"
#include "Platform/desktop/WindowPosition.h"
#include "Vistrel/partition/data/CustomGridSaveRequest.h"
#include "Vistrel/partition/dispatch/PartitionMessageQueue.h"
#include "Vistrel/partition/IPartitionManager.h"
#include "Vistrel/partition/IWindowTracker.h"
#include "Vistrel/partition/layout/FractionRect.h"
#include "Vistrel/partition/tests/PartitionDesktopFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace Lumira;

// Records what the dispatcher asked, and whether two calls ever overlapped.
class RecordingManager : public IPartitionManager {
public:
    bool ApplyLayout(std::uint32_t display, int layoutType, int) override
    {
        // fetch_add returns the count before the add, so anything but 0 means another call is
        // still inside. Display 10 is left out of the count, because its call is made from within
        // the one for display 9.
        if (display != 10 && inside_.fetch_add(1) != 0) {
            overlapped_ = true;
        }
        // Gives other threads a chance to enter while this call is still counted, so that an
        // overlap is more likely to show.
        std::this_thread::yield();
        if (display != 10) {
            inside_.fetch_sub(1);
        }
        // This comes before the lock: the nested call for display 10 takes mutex_ itself, and one
        // thread cannot lock a std::mutex twice. It also puts 10 ahead of 9 in applied_.
        if (display == 9) {
            // A post from a handler runs before the handler goes on.
            PartitionMessageQueue::Post({DP_MSG_APPLY_LAYOUT, 10, 0, 0});
        }
        std::lock_guard lock(mutex_);
        applied_.push_back({display, layoutType});
        changed_.notify_all();
        return true;
    }
    void OpenGrids(std::uint32_t, bool) override {}
    void CloseGrids(std::uint32_t, bool) override {}
    void PreviewCell(std::uint32_t, bool, HWND) override {}
    void RefreshDisplayAreas() override {}
    std::vector<std::uint32_t> DisplayIndexes() const override { return {}; }
    void PreviewFraction(std::uint32_t display, float x, float y, float width, float height, HWND window) override
    {
        std::lock_guard lock(mutex_);
        previews_.push_back({display, x, y, width, height, window});
    }
    void ApplySavedCustomGrids(const CustomGridSaveRequest& request) override
    {
        std::lock_guard lock(mutex_);
        saves_.push_back(request.screens);
    }

    struct Preview {
        std::uint32_t display;
        float x, y, width, height;
        HWND window;
        // Compares the floats exactly. The test values 0.25 and 0.5 have an exact binary form, so
        // no tolerance is needed.
        friend bool operator==(const Preview&, const Preview&) = default;
    };
    std::vector<Preview> Previews()
    {
        std::lock_guard lock(mutex_);
        return previews_;
    }
    std::vector<std::vector<std::uint32_t>> Saves()
    {
        std::lock_guard lock(mutex_);
        return saves_;
    }

    // Waits (on real time, as a bound against a hang) until `count` layouts arrived.
    std::vector<std::pair<std::uint32_t, int>> WaitFor(std::size_t count)
    {
        std::unique_lock lock(mutex_);
        // The condition is checked before any waiting, so a count of 0 gives a snapshot at once.
        // After ten seconds the list is returned as it stands, so a caller that indexes it must
        // check its size first.
        changed_.wait_for(lock, std::chrono::seconds(10), [&] { return applied_.size() >= count; });
        return applied_;
    }

    std::atomic<bool> overlapped_{false};

private:
    std::atomic<int> inside_{0};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::pair<std::uint32_t, int>> applied_;
    std::vector<Preview> previews_;
    std::vector<std::vector<std::uint32_t>> saves_;
};

class RecordingTracker : public IWindowTracker {
public:
    void SnapToCell(HWND, std::uint32_t, bool) override {}
    void DropOnPanel(HWND window) override
    {
        std::lock_guard lock(mutex_);
        dropped_.push_back(window);
    }
    void ForgetIfMoved(HWND) override {}
    std::optional<RECT> RestoreRectOf(HWND) const override
    {
        asked_ = true;
        return restore_;
    }
    void RemapSnappedDisplays() override {}
    void ResnapAll(int) override {}
    void RebuildDisplayLabels() override {}
    int GetLayoutType(std::uint32_t) override { return 0; }
    bool EnumerateTopWindows(std::map<HWND, std::string>&) override { return true; }

    std::vector<HWND> Dropped()
    {
        std::lock_guard lock(mutex_);
        return dropped_;
    }

    // Read on the dispatcher's thread without the lock, so a test sets it before posting the
    // message that may lead to the question.
    std::optional<RECT> restore_;
    mutable std::atomic<bool> asked_{false};

private:
    std::mutex mutex_;
    std::vector<HWND> dropped_;
};

class DPMsgDispatcherTest : public PartitionTests::PartitionDesktopTest {
protected:
    DPMsgDispatcherTest()
    {
        SetCurrentPartitionManager(manager_);
        SetCurrentWindowTracker(tracker_);
    }
    // Ends the dispatcher's thread while the doubles still exist, since members are destroyed
    // after this body has run.
    ~DPMsgDispatcherTest() override { dispatcher_.Stop(); }

    // A layout message after the others shows when they have been carried out.
    static void PostMarker(std::uint32_t display) { PartitionMessageQueue::Post({DP_MSG_APPLY_LAYOUT, display, 7, 0}); }

    std::shared_ptr<RecordingManager> manager_ = std::make_shared<RecordingManager>();
    std::shared_ptr<RecordingTracker> tracker_ = std::make_shared<RecordingTracker>();
    DPMsgDispatcher dispatcher_;
};

// Three threads post 200 messages apiece, with the thread number as display and the running number
// as layout type. Order is checked within a thread but not between threads: 0/0, 2/0, 0/1 passes,
// while 0/1 before 0/0 fails.
TEST_F(DPMsgDispatcherTest, PostsOfSeveralThreadsAreCarriedOutOneAtATimeInOrder)
{
    dispatcher_.Start({});
    constexpr int kEach = 200;
    std::vector<std::thread> posters;
    for (std::uint32_t t = 0; t < 3; ++t) {
        posters.emplace_back([t] {
            for (int i = 0; i < kEach; ++i) {
                PartitionMessageQueue::Post({DP_MSG_APPLY_LAYOUT, t, static_cast<std::uint64_t>(i), 0});
            }
        });
    }
    for (auto& poster : posters) {
        poster.join();
    }
    const auto applied = manager_->WaitFor(3 * kEach);
    ASSERT_EQ(applied.size(), 3u * kEach);
    int next[3] = {0, 0, 0};
    for (const auto& [thread, sequence] : applied) {
        ASSERT_LT(thread, 3u);
        EXPECT_EQ(sequence, next[thread]++) << "thread " << thread;
    }
    EXPECT_FALSE(manager_->overlapped_);
}

// Measures the delay on the test clock: a request for 250 has to take 250 ms, and one for 10000 is
// cut to 3000.
TEST_F(DPMsgDispatcherTest, DelayHoldsTheThreadForAtMostThreeSeconds)
{
    TestClock().SetAutoAdvance(true);
    dispatcher_.Start({});
    const struct {
        std::uint64_t asked;
        std::uint64_t slept;
    } cases[] = {{0, 0}, {250, 250}, {10000, 3000}};
    std::size_t markers = 0;
    for (const auto& c : cases) {
        const std::uint64_t before = TestClock().TickCount64();
        PartitionMessageQueue::Post({DP_MSG_DELAY, c.asked, 0, 0});
        PostMarker(1);
        // The list of layouts is not cleared between cases, so the marker of the third case is
        // awaited as a count of 3.
        manager_->WaitFor(++markers);
        EXPECT_EQ(TestClock().TickCount64() - before, c.slept) << c.asked;
    }
}

TEST_F(DPMsgDispatcherTest, FractionPreviewsAndGridSavesReachTheManagerAndTheirRecordsAreFreed)
{
    dispatcher_.Start({});
    PartitionMessageQueue::Post({DP_MSG_PREVIEW_RECT, Bits(notepad_),
                                 ReleaseToMessage(std::make_unique<FractionRect>(FractionRect{2, 0.25f, 0.5f, 0.5f, 0.25f})),
                                 0});
    CustomGridSaveRequest request;
    request.AddScreen(1, {{0, 0, 960, 1040}});
    request.AddScreen(3, {});
    PostCustomGridSave(std::move(request));
    // No ticket is 0, and a message without a record previews nothing.
    PartitionMessageQueue::Post({DP_MSG_SAVE_CUSTOM_GRIDS, 0, 0, 0});
    PartitionMessageQueue::Post({DP_MSG_PREVIEW_RECT, Bits(notepad_), 0, 0});
    PostMarker(1);
    manager_->WaitFor(1);

    // One entry in either list shows that the two messages carrying 0 did not reach the manager.
    EXPECT_EQ(manager_->Previews(), (std::vector<RecordingManager::Preview>{{2, 0.25f, 0.5f, 0.5f, 0.25f, notepad_}}));
    EXPECT_EQ(manager_->Saves(), (std::vector<std::vector<std::uint32_t>>{{1, 3}}));
}

TEST_F(DPMsgDispatcherTest, WindowEventsOfChildHiddenAndTaskbarWindowsAreIgnored)
{
    const HWND hidden = AddLater("Hidden", WS_OVERLAPPEDWINDOW, PartitionTests::kNotepadId);
    const HWND netUi = AddLater("NetUIHWND", WS_CHILD | WS_VISIBLE, PartitionTests::kNotepadId, notepad_);
    dispatcher_.Start({});
    for (HWND window : {edit_, hidden, taskbar_, netUi, notepad_}) {
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_END, Bits(window), 0, Bits(window)});
    }
    PostMarker(1);
    manager_->WaitFor(1);
    EXPECT_EQ(tracker_->Dropped(), (std::vector<HWND>{netUi, notepad_}));
}

TEST_F(DPMsgDispatcherTest, StopEndsADragStartStillWaitingForTheMouse)
{
    ASSERT_TRUE(Platform::SetCursorPos(400, 120));
    dispatcher_.Start({});
    PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_START, Bits(notepad_), 0, Bits(notepad_)});
    PostMarker(1);
    // The clock does not move: the mouse wait would never end by itself.
    while (dispatcher_.Drag().state != 1) {
        std::this_thread::yield();
    }
    // Has to return although the handler is in the middle of its wait, and has to leave the state
    // at -1 instead of 1.
    dispatcher_.Stop();
    EXPECT_EQ(dispatcher_.Drag().state, -1);
    // Stop has returned, so a snapshot is enough: the marker behind the drag start stays queued
    // until the next start.
    EXPECT_TRUE(manager_->WaitFor(0).empty()) << "nothing ran after the drag start";

    // The message left queued is carried out after the next start.
    dispatcher_.Start({});
    EXPECT_EQ(manager_->WaitFor(1).size(), 1u);
}

// Presses on the caption, then moves the mouse (after `change`) until the drag start has gone on.
class DragStartTest : public DPMsgDispatcherTest {
protected:
    // Splits the drag at the point where the handler waits for the mouse (state 1), so that a test
    // can alter the window exactly there. A failed ASSERT leaves this helper but not the test that
    // called it.
    void PressThenMove(const std::function<void()>& change)
    {
        ASSERT_TRUE(Platform::SetCursorPos(400, 120));
        dispatcher_.Start({});
        PartitionMessageQueue::Post({DP_MSG_MOVE_SIZE_START, Bits(notepad_), 0, Bits(notepad_)});
        PostMarker(1);
        while (dispatcher_.Drag().state != 1) {
            std::this_thread::yield();
        }
        // Runs before the mouse moves, so the handler finds the change already made when it
        // notices the movement.
        change();
        ASSERT_TRUE(Platform::SetCursorPos(420, 130));
        // The mouse is looked at again every 50 ms of the clock. The clock moves on until the
        // dispatcher has gone on: a loaded machine may run its thread only after many steps.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The marker is queued behind the drag start, so the first recorded layout tells that the
        // handler has ended.
        while (manager_->WaitFor(0).empty() && std::chrono::steady_clock::now() < giveUp) {
            TestClock().Advance(std::chrono::milliseconds(WindowDrag::MousePollMs));
            std::this_thread::yield();
        }
        ASSERT_EQ(manager_->WaitFor(1).size(), 1u);
    }

    // Uses EXPECT because ASSERT does not compile in a function that returns a value. If the call
    // fails, the zeroed rectangle gives 0 by 0.
    static SIZE SizeOf(HWND window)
    {
        RECT rect{};
        EXPECT_TRUE(Platform::GetWindowRect(window, &rect));
        return SIZE{rect.right - rect.left, rect.bottom - rect.top};
    }
};

TEST_F(DragStartTest, DraggingASnappedWindowGivesItBackItsSizeAtOnce)
{
    tracker_->restore_ = RECT{0, 0, 640, 480};
    PressThenMove([] {});
    const SIZE size = SizeOf(notepad_);
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
}

TEST_F(DragStartTest, AResizeByTheBorderEndsTheDragStart)
{
    // Set although this case must not use it: a restore made by mistake would show as a width of
    // 640 instead of 820.
    tracker_->restore_ = RECT{0, 0, 640, 480};
    PressThenMove([this] {
        ASSERT_TRUE(Platform::SetWindowPos(notepad_, nullptr, 0, 0, 820, 600, SWP_NOMOVE | SWP_NOZORDER));
    });
    EXPECT_EQ(dispatcher_.Drag().state, -1);
    EXPECT_FALSE(tracker_->asked_) << "no size restore for a resize";
    EXPECT_EQ(SizeOf(notepad_).cx, 820);
}

// The recorder posts display 10 from within the call for 9 and records 9 afterwards. A post that
// was merely queued would give 9, 10 instead of 10, 9.
TEST_F(DPMsgDispatcherTest, APostOnTheMessageThreadIsCarriedOutBeforeThePosterGoesOn)
{
    dispatcher_.Start({});
    PostMarker(9);
    const auto applied = manager_->WaitFor(2);
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].first, 10u);
    EXPECT_EQ(applied[1].first, 9u);
}

// The dispatcher is not running yet for the first two posts, so the queue has to keep them, in
// order, ahead of 7.
TEST_F(DPMsgDispatcherTest, MessagesQueuedWhileStoppedRunFirstAfterStart)
{
    PostMarker(5);
    PostMarker(6);
    dispatcher_.Start({});
    PostMarker(7);
    const auto applied = manager_->WaitFor(3);
    ASSERT_EQ(applied.size(), 3u);
    EXPECT_EQ(applied[0].first, 5u);
    EXPECT_EQ(applied[1].first, 6u);
    EXPECT_EQ(applied[2].first, 7u);
}

} // namespace
