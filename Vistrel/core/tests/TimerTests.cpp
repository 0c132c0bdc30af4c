/*
 * Drives timers end to end on a test clock. SetTimer arms a timer on a message-only window, Elapse
 * advances the clock and dispatches what was queued, and the window procedure passes WM_TIMER to
 * the TimerMap, which runs the job. Jobs made by Record append their name to ran_, so the tests
 * read count and order there. The tokens filled by SetTimer are checked alongside for state, id
 * and interval.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/timers/TimerMap.h"
#include "Vistrel/core/timers/TimerToken.h"

#include "Platform/core/LastError.h"
#include "Platform/desktop/MessageQueue.h"
#include "Platform/desktop/Window.h"
#include "Platform/desktop/WindowClass.h"
#include "Platform/desktop/WindowMessages.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Lumira {
namespace {

// A window procedure is a plain function with no fixture pointer, so it reaches the current test's
// TimerMap through this global. It is null except between SetUp and TearDown.
TimerMap* g_timers = nullptr;

// What the main window does for the timers: WM_TIMER goes to the product's timers.
LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && g_timers != nullptr) {
        g_timers->OnTimer(wParam);
        return 0;
    }
    return Platform::DefWindowProc(hwnd, message, wParam, lParam);
}

class TimerTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override
    {
        WNDCLASSEX windowClass;
        windowClass.lpszClassName = "TimerTestMainWindow";
        windowClass.lpfnWndProc = MainWindowProc;
        // Classes are per process; a second test in the same process finds it registered.
        if (Platform::RegisterClassEx(windowClass) == 0) {
            ASSERT_EQ(Platform::GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
        }
        window_ = Platform::CreateWindowEx(0, "TimerTestMainWindow", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                           nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        g_timers = &timers_;
    }

    void TearDown() override
    {
        // Cleared before the window goes, so the procedure no longer hands WM_TIMER to a map that
        // ends with the fixture.
        g_timers = nullptr;
        Platform::DestroyWindow(window_);
    }

    std::shared_ptr<ILumiraJob> Record(std::string name)
    {
        // The job captures the fixture and a copy of the name, so it must not run once the test
        // has ended.
        return std::make_shared<ActionJob>([this, name](auto&, auto&, auto*) { ran_.push_back(name); });
    }

    // Moves the clock on and handles what reached the main window's queue.
    void Elapse(std::uint32_t ms)
    {
        TestClock().Advance(Platform::Milliseconds(ms));
        MSG msg;
        while (Platform::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            Platform::DispatchMessage(&msg);
        }
    }

    HWND window_ = nullptr;
    TimerMap timers_;
    std::vector<std::string> ran_;
};

TEST_F(TimerTest, AutomaticIdsStartAt0x8001)
{
    TimerToken first;
    TimerToken second;
    EXPECT_TRUE(timers_.SetTimer(window_, 0, 100, true, Record("a"), &first));
    EXPECT_TRUE(timers_.SetTimer(window_, 0, 100, true, Record("b"), &second));
    EXPECT_EQ(first.GetTimerId(), 0x8001u);
    EXPECT_EQ(second.GetTimerId(), 0x8002u);
}

TEST_F(TimerTest, AutomaticIdsSkipIdsInUse)
{
    // The explicit id takes 0x8001, the first automatic one, so the search has to go on to 0x8002.
    timers_.SetTimer(window_, 0x8001, 100, true, Record("explicit"), nullptr);
    TimerToken automatic;
    timers_.SetTimer(window_, 0, 100, true, Record("automatic"), &automatic);
    EXPECT_EQ(automatic.GetTimerId(), 0x8002u);
}

TEST_F(TimerTest, WhenEveryAutomaticIdIsTakenNoTimerIsMade)
{
    TimerToken last;
    // Takes 0x8001 to 0xEFFF, 28671 ids in all; an id can be taken without a window or a job.
    for (std::uint32_t i = 0x8001; i <= 0xEFFF; ++i) {
        ASSERT_TRUE(timers_.SetTimer(nullptr, 0, 100, true, nullptr, &last));
    }
    EXPECT_EQ(last.GetTimerId(), 0xEFFFu);
    TimerToken refused;
    EXPECT_FALSE(timers_.SetTimer(nullptr, 0, 100, true, nullptr, &refused));
    // -1 is the answer of an empty token: the refused call left it unfilled.
    EXPECT_EQ(refused.IsRunning(), -1);
}

TEST_F(TimerTest, ARepeatingTimerRunsEveryInterval)
{
    TimerToken token;
    timers_.SetTimer(window_, 0, 100, true, Record("tick"), &token);
    // 99 ms is one short of the interval; the next 1 ms brings the first run and a further 100 ms
    // the second.
    Elapse(99);
    EXPECT_TRUE(ran_.empty());
    Elapse(1);
    Elapse(100);
    EXPECT_EQ(ran_.size(), 2u);
    EXPECT_EQ(token.IsRunning(), 1);
    EXPECT_EQ(token.Stop(), 1);
    Elapse(500);
    EXPECT_EQ(ran_.size(), 2u);
}

TEST_F(TimerTest, AOneShotTimerRunsOnceAndItsTokenCanRunItAgain)
{
    TimerToken token;
    timers_.SetTimer(window_, 0, 100, false, Record("once"), &token);
    Elapse(100);
    Elapse(100);
    EXPECT_EQ(ran_.size(), 1u);
    EXPECT_EQ(token.IsRunning(), 0);

    // Start answers 0 for this stopped timer, as IsRunning just did. The timer is still one-shot,
    // so 200 ms more add one run, not two.
    EXPECT_EQ(token.Start(), 0);
    Elapse(100);
    Elapse(100);
    EXPECT_EQ(ran_.size(), 2u);
}

TEST_F(TimerTest, AnExplicitIdInUseReplacesTheJobAndTheInterval)
{
    TimerToken oldToken;
    TimerToken newToken;
    timers_.SetTimer(window_, 7, 100, true, Record("old"), &oldToken);
    timers_.SetTimer(window_, 7, 300, true, Record("new"), &newToken);
    EXPECT_EQ(oldToken.IsRunning(), 0);
    EXPECT_EQ(newToken.IsRunning(), 1);
    // At 100 ms the old interval would have fired but nothing runs; at 100 + 200 = 300 ms the new
    // job runs once.
    Elapse(100);
    EXPECT_TRUE(ran_.empty());
    Elapse(200);
    EXPECT_EQ(ran_, std::vector<std::string>{"new"});
}

TEST_F(TimerTest, RestartWithZeroKeepsTheInterval)
{
    TimerToken token;
    timers_.SetTimer(window_, 0, 100, true, Record("tick"), &token);
    Elapse(50);
    // The count begins again at 50 ms, so nothing runs at 100 ms; the run comes at 150 ms, a full
    // interval after the restart.
    token.Restart(0);
    Elapse(50);
    EXPECT_TRUE(ran_.empty());
    Elapse(50);
    EXPECT_EQ(ran_.size(), 1u);
    token.Restart(400);
    EXPECT_EQ(token.GetTimer()->GetInterval(), 400u);
}

TEST_F(TimerTest, AnEmptyTokenDoesNothing)
{
    TimerToken token;
    EXPECT_EQ(token.IsRunning(), -1);
    EXPECT_EQ(token.GetTimerId(), 0u);
    token.Restart(100);
    EXPECT_EQ(token.Start(), -1);
}

TEST_F(TimerTest, DroppingTheTokenKeepsTheTimerRunning)
{
    {
        TimerToken token;
        timers_.SetTimer(window_, 0, 100, true, Record("tick"), &token);
    }
    Elapse(100);
    EXPECT_EQ(ran_.size(), 1u);
}

} // namespace
} // namespace Lumira
