/*
 * Follows a window's update region from being invalidated, shown or resized to being painted.
 * While a shown window has an invalid region, the queue makes up WM_PAINT messages for it, after
 * posted messages and before timers, until something validates the region; the default window
 * procedure does so. Tests either pump the queue to see the messages or call TakeUpdateRegion,
 * which returns the region and empties it. The last test paints on a second thread and counts the
 * paints under a lock.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/Painting.h"
#include "Platform/desktop/Timers.h"
#include "Platform/desktop/WindowPosition.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <optional>

using namespace Platform;
using namespace DesktopTests;

namespace {

// Answers WM_PAINT without validating, as a careless procedure would.
LRESULT NeverValidatesProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    Record(hwnd, message, wParam, lParam);
    // WM_PAINT ends here and never reaches the default procedure, so the window's region stays
    // invalid.
    return message == WM_PAINT ? 0 : DefWindowProc(hwnd, message, wParam, lParam);
}

class PaintingTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("PaintClass"), 0);
        ASSERT_NE(RegisterClassWith("SloppyClass", NeverValidatesProc), 0);
    }

    // Visible from the start, so its whole 200 by 100 client area begins invalid and a first
    // WM_PAINT is due.
    static HWND Shown(const std::string& className = "PaintClass")
    {
        return CreateWindowEx(0, className, "", WS_POPUP | WS_VISIBLE, 10, 20, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    }

    // The messages the queue hands out now, each dispatched, until none is left
    // or `limit` were taken.
    static std::vector<UINT> Pump(int limit = 10)
    {
        std::vector<UINT> taken;
        MSG msg;
        // The limit is tested before the peek, so no message is taken and then dropped. It also
        // ends the loop for a window that never validates.
        while (static_cast<int>(taken.size()) < limit && PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(msg.message);
            DispatchMessage(&msg);
        }
        return taken;
    }
};

TEST_F(PaintingTest, WmPaintComesAfterPostedMessagesAndBeforeTimersAndStopsOnceValidated)
{
    const HWND window = Shown();
    // The timer is already due when the message is posted, so the order seen below comes from
    // priority and not from arrival.
    ASSERT_TRUE(SetTimer(window, 1, 10));
    TestClock().Advance(Milliseconds(10));
    ASSERT_TRUE(PostMessage(window, WM_USER + 1, 0, 0));
    EXPECT_EQ(Pump(), (std::vector<UINT>{WM_USER + 1, WM_PAINT, WM_TIMER}))
        << "the default procedure validates, so one WM_PAINT";
    RECT update;
    EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

TEST_F(PaintingTest, AProcedureThatDoesNotValidateKeepsGettingWmPaint)
{
    const HWND window = Shown("SloppyClass");
    EXPECT_EQ(Pump(3), (std::vector<UINT>{WM_PAINT, WM_PAINT, WM_PAINT}));
    // Validating from outside ends the stream of paints that the procedure itself never stops.
    EXPECT_TRUE(ValidateRect(window, nullptr));
    EXPECT_TRUE(Pump().empty());
}

TEST_F(PaintingTest, OnlyShownWindowsArePaintedAndShowingOrResizingInvalidatesAllWithErase)
{
    const HWND hidden = CreateWindowEx(0, "PaintClass", "", WS_POPUP, 0, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
    // Has the visible style but sits under HWND_MESSAGE, so it must still get no WM_PAINT.
    const HWND messageOnly = CreateTestWindow("PaintClass", HWND_MESSAGE, WS_VISIBLE);
    ASSERT_TRUE(InvalidateRect(hidden, nullptr, FALSE));
    EXPECT_TRUE(Pump().empty());

    ShowWindow(hidden, SW_SHOWNA);
    // Read directly instead of pumped, to see the rectangle and the erase flag. The earlier call
    // passed FALSE for erase, so the flag comes from showing the window.
    auto region = TakeUpdateRegion(hidden);
    ASSERT_TRUE(region);
    EXPECT_TRUE(region->invalid);
    EXPECT_EQ(region->rect, (RECT{0, 0, 50, 40}));
    EXPECT_TRUE(region->erase);

    // The region was emptied just above, so the full 80 by 60 rectangle comes from the resize
    // alone.
    ASSERT_TRUE(SetWindowPos(hidden, nullptr, 0, 0, 80, 60, SWP_NOMOVE | SWP_NOZORDER));
    region = TakeUpdateRegion(hidden);
    EXPECT_EQ(region->rect, (RECT{0, 0, 80, 60}));
    ShowWindow(hidden, SW_MINIMIZE);
    ASSERT_TRUE(InvalidateRect(hidden, nullptr, TRUE));
    EXPECT_TRUE(Pump().empty()) << "minimised";
    EXPECT_EQ(MessagesOf(messageOnly, {WM_PAINT}).size(), 0u);
}

TEST_F(PaintingTest, InvalidatedRectanglesJoinClippedToTheClientAreaAndKeepTheEraseFlag)
{
    const HWND window = Shown();
    // A new visible window is invalid all over; this clears it so that the steps start from
    // nothing.
    ASSERT_TRUE(ValidateRect(window, nullptr));
    struct Step {
        std::optional<RECT> rect;
        BOOL erase;
        RECT update;
        bool erased;
    };
    // The steps add up. {10,10,20,20} and {50,5,60,15} join to their bounding box {10,5,60,20};
    // the third is clipped to {150,80,200,100} and stretches that to {10,5,200,100}.
    const Step steps[] = {
        {RECT{10, 10, 20, 20}, FALSE, {10, 10, 20, 20}, false},
        {RECT{50, 5, 60, 15}, TRUE, {10, 5, 60, 20}, true},
        {RECT{150, 80, 400, 300}, FALSE, {10, 5, 200, 100}, true},
        {RECT{300, 300, 400, 400}, FALSE, {10, 5, 200, 100}, true}, // outside: nothing added
    };
    for (const Step& step : steps) {
        ASSERT_TRUE(InvalidateRect(window, step.rect ? &*step.rect : nullptr, step.erase));
        RECT update;
        // Only reads the region: the next step needs it to be still there.
        EXPECT_TRUE(GetUpdateRect(window, &update, FALSE));
        EXPECT_EQ(update, step.update) << step.rect->left;
    }
    auto region = TakeUpdateRegion(window);
    // Only the second step asked for an erase, so the later steps with FALSE must not have cleared
    // the flag.
    EXPECT_TRUE(region->erase);
    // Taking the region also dropped the erase flag, so this invalidation stands alone; its null
    // rectangle means the whole client area.
    ASSERT_TRUE(InvalidateRect(window, nullptr, FALSE));
    region = TakeUpdateRegion(window);
    EXPECT_EQ(region->rect, (RECT{0, 0, 200, 100}));
    EXPECT_FALSE(region->erase);
    EXPECT_FALSE(TakeUpdateRegion(window)->invalid);
}

TEST_F(PaintingTest, UpdateWindowPaintsAtOnceOnlyWhenInvalid)
{
    const HWND window = Shown();
    // Nothing is pumped here, so the recorded WM_PAINT was delivered inside the call itself.
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(MessagesOf(window, {WM_PAINT}).size(), 1u);
    EXPECT_TRUE(UpdateWindow(window));
    EXPECT_EQ(MessagesOf(window, {WM_PAINT}).size(), 1u) << "validated by the first";
    EXPECT_TRUE(Pump().empty());
}

TEST_F(PaintingTest, GoneWindowsFailAndTheClientAreaIsTheWholeWindow)
{
    const HWND window = Shown();
    RECT client;
    ASSERT_TRUE(GetClientRect(window, &client));
    // The popup has no border, and client coordinates start at 0,0 although the window stands at
    // 10,20.
    EXPECT_EQ(client, (RECT{0, 0, 200, 100}));
    ASSERT_TRUE(DestroyWindow(window));
    SetLastError(0);
    EXPECT_FALSE(InvalidateRect(window, nullptr, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_FALSE(UpdateWindow(window));
    EXPECT_FALSE(GetClientRect(window, &client));
    // A gone window gives no region at all, unlike a valid window with nothing to paint, which
    // gives one whose invalid flag is false.
    EXPECT_FALSE(TakeUpdateRegion(window));
}

// Counts the paints of a window on another thread.
struct PaintCounter {
    // Guards paints, which the window's thread raises and the test's thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    int paints = 0;
};
// Lets the plain window procedure reach the test's local counter; it is set before the window is
// created.
PaintCounter* g_counter = nullptr;

LRESULT CountingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    const LRESULT result = DefWindowProc(hwnd, message, wParam, lParam);
    if (message == WM_PAINT) {
        // Counted once validated: an invalidation before that would be merged into this paint.
        std::lock_guard lock(g_counter->mutex);
        ++g_counter->paints;
        g_counter->changed.notify_all();
    }
    return result;
}

TEST_F(PaintingTest, InvalidatingFromAnotherThreadWakesTheWindowsWaitingLoop)
{
    PaintCounter counter;
    g_counter = &counter;
    ASSERT_NE(RegisterClassWith("CountingClass", CountingProc), 0);
    std::promise<std::pair<HWND, DWORD>> created;
    std::thread owner([&] {
        const HWND window = CreateWindowEx(0, "CountingClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr,
                                           nullptr, nullptr, nullptr);
        created.set_value({window, GetCurrentThreadId()});
        RunMessageLoop();
        DestroyWindow(window);
    });
    const auto [window, threadId] = created.get_future().get();
    // Waits until the count is reached, or gives false after ten real seconds instead of hanging.
    // The count is checked before sleeping, so a paint that came earlier is not missed.
    auto waitFor = [&](int paints) {
        std::unique_lock lock(counter.mutex);
        return counter.changed.wait_for(lock, std::chrono::seconds(10), [&] { return counter.paints >= paints; });
    };
    // The first paint has to be counted before the next invalidation; otherwise the two could
    // merge into one paint and the wait for 2 would fail.
    EXPECT_TRUE(waitFor(1)) << "shown at creation";
    ASSERT_TRUE(InvalidateRect(window, nullptr, TRUE));
    EXPECT_TRUE(waitFor(2));
    // Ends the loop on the owner thread, which then destroys the window itself, as a window must
    // be destroyed by the thread that made it.
    ASSERT_TRUE(PostThreadMessage(threadId, WM_QUIT, 0, 0));
    owner.join();
    // Cleared only after the join, when no paint can still use it, and before the local counter
    // goes away.
    g_counter = nullptr;
}

} // namespace
