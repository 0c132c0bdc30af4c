/*
 * Tests window timers against a clock that moves only when a test advances it, so exact due times
 * can be checked without sleeping. A timer set on the window shows up as WM_TIMER in the queue of
 * the window's thread once its time is reached. Most tests take that message straight from the
 * queue; the last one runs a real message loop on a second thread.
 */
#include "DesktopTestSupport.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/DesktopErrors.h"
#include "Platform/desktop/Timers.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

using namespace Platform;
using namespace DesktopTests;

namespace {

class TimerTest : public DesktopTest {
protected:
    void SetUp() override
    {
        ASSERT_NE(RegisterClassWith("TimerClass"), 0);
        hwnd_ = CreateTestWindow("TimerClass");
        ASSERT_NE(hwnd_, nullptr);
    }

    // The WM_TIMER waiting now, if any, taken from the queue.
    std::optional<MSG> TakeTimer()
    {
        MSG msg;
        // The filter from WM_TIMER to WM_TIMER leaves other messages in the queue.
        if (!PeekMessage(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) {
            return std::nullopt;
        }
        return msg;
    }

    void Advance(int ms) { TestClock().Advance(Milliseconds(ms)); }

    HWND hwnd_ = nullptr;
};

// Ends the message loop on the first timer. PostQuitMessage acts on the calling thread, so it has
// to be called here, on the thread that runs the loop.
LRESULT QuitOnTimerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER) {
        Record(hwnd, message, wParam, lParam);
        PostQuitMessage(0);
        return 0;
    }
    return RecordingProc(hwnd, message, wParam, lParam);
}

} // namespace

TEST_F(TimerTest, FiresOnlyOnceTheClockPassesTheDueTime)
{
    ASSERT_EQ(SetTimer(hwnd_, 7, 1000), 7u);
    EXPECT_FALSE(TakeTimer());
    Advance(999);
    EXPECT_FALSE(TakeTimer());
    // The timer is due at exactly 1000 ms, not one step later.
    Advance(1);
    auto timer = TakeTimer();
    ASSERT_TRUE(timer);
    EXPECT_EQ(timer->hwnd, hwnd_);
    EXPECT_EQ(timer->wParam, 7u);
    DispatchMessage(&*timer);
    EXPECT_EQ(ReceivedOf(WM_TIMER).size(), 1u);
}

TEST_F(TimerTest, MissedPeriodsGiveOneMessageAndThePeriodRestartsWhenTaken)
{
    ASSERT_TRUE(SetTimer(hwnd_, 1, 1000));
    Advance(3500);
    EXPECT_TRUE(TakeTimer());
    EXPECT_FALSE(TakeTimer());
    // The next period counts from the moment the message was taken, at 3500. It is due at 4500,
    // not at 4000 as a fixed rhythm would give.
    Advance(999);
    EXPECT_FALSE(TakeTimer());
    Advance(1);
    EXPECT_TRUE(TakeTimer());
}

TEST_F(TimerTest, IntervalsBelowTheMinimumAreRaisedToIt)
{
    struct Case {
        UINT asked;
        int firesAfter;
    };
    // 10 ms is the shortest interval: 0 and 5 are raised to it, 10 and 250 stay as asked.
    const Case cases[] = {{0, 10}, {5, 10}, {10, 10}, {250, 250}};
    for (const Case& c : cases) {
        ASSERT_NE(SetTimer(hwnd_, 3, c.asked), 0u);
        Advance(c.firesAfter - 1);
        EXPECT_FALSE(TakeTimer()) << c.asked;
        Advance(1);
        EXPECT_TRUE(TakeTimer()) << c.asked;
        // Removes the timer so that the next case starts with none running.
        KillTimer(hwnd_, 3);
    }
}

TEST_F(TimerTest, PostedMessagesComeBeforeADueTimer)
{
    ASSERT_TRUE(SetTimer(hwnd_, 2, 100));
    Advance(100);
    // Posted after the timer was already due, and still delivered before it.
    ASSERT_TRUE(PostMessage(hwnd_, WM_USER + 1, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1);
    ASSERT_TRUE(PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_TIMER);
}

TEST_F(TimerTest, SettingAgainRestartsAndKillingStops)
{
    ASSERT_TRUE(SetTimer(hwnd_, 4, 1000));
    Advance(600);
    ASSERT_TRUE(SetTimer(hwnd_, 4, 1000));
    // 1200 ms have passed, beyond the first due time of 1000, but the new period ends at 1600.
    Advance(600);
    EXPECT_FALSE(TakeTimer()) << "the second SetTimer started a new period";
    Advance(400);
    EXPECT_TRUE(TakeTimer());

    EXPECT_TRUE(KillTimer(hwnd_, 4));
    Advance(5000);
    EXPECT_FALSE(TakeTimer());
    SetLastError(0);
    EXPECT_FALSE(KillTimer(hwnd_, 4));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(TimerTest, TimersGoWithTheirWindow)
{
    ASSERT_TRUE(SetTimer(hwnd_, 5, 100));
    DestroyWindow(hwnd_);
    Advance(1000);
    EXPECT_FALSE(TakeTimer());
    SetLastError(0);
    EXPECT_FALSE(KillTimer(hwnd_, 5));
    // Killing a missing timer on a live window gives ERROR_INVALID_PARAMETER; here the window
    // itself is gone.
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(TimerTest, AWaitingLoopWakesWhenTheClockAdvances)
{
    ASSERT_NE(RegisterClassWith("QuitOnTimer", QuitOnTimerProc), 0);
    std::promise<HWND> created;
    auto createdFuture = created.get_future();
    std::thread loop([&created] {
        created.set_value(CreateTestWindow("QuitOnTimer", HWND_MESSAGE));
        RunMessageLoop();
    });
    // Waits until the loop's thread has created the window, since the timer needs its handle.
    HWND hwnd = createdFuture.get();
    // Set from another thread: the timer still belongs to the window's thread.
    ASSERT_NE(SetTimer(hwnd, 9, 2000), 0u);
    Advance(2000);
    // If advancing the clock did not wake the waiting loop, this join would never return.
    loop.join();
    auto fired = ReceivedOf(WM_TIMER);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0].wParam, 9u);
    EXPECT_NE(fired[0].threadId, GetCurrentThreadId());
}
