/*
 * Checks a timer whose ticks are delivered through a dispatcher and timed by the fixture's test
 * clock. Most cases use a manually pumped dispatcher: the test moves the clock, then calls
 * RunPending, and handlers run inside that call on the test thread. Both steps are needed, since
 * moving the clock alone only makes a tick due. The last case uses a dispatcher with a thread of
 * its own, where moving the clock is enough and a promise carries the result back.
 */
#include "Platform/async/DispatcherTimer.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Dispatcher;
using Platform::DispatcherTimer;

class DispatcherTimerTest : public Platform::Testing::PlatformTest {
protected:
    std::shared_ptr<Dispatcher> ui_ = Dispatcher::CreateManual();
};

TEST_F(DispatcherTimerTest, TicksOnceEachIntervalOnTheClockAndMissedPeriodsComeAsOne)
{
    DispatcherTimer timer(ui_);
    timer.Interval(3s);
    int ticks = 0;
    auto token = timer.Tick.Add([&](DispatcherTimer&) { ++ticks; });
    ASSERT_TRUE(timer.Start());
    EXPECT_TRUE(timer.IsEnabled());

    struct Step {
        std::chrono::milliseconds advance;
        int ticksAfter;
    };
    // The third step reaches 3000 ms and gives the first tick. The 10 s jump spans three periods
    // but adds one tick, at 13000 ms. The next is due 3 s after that pump, at 16000 ms: at 15999
    // ms the count is still 2, although the old 3 s grid would have ticked at 15000 ms.
    const Step steps[] = {{0ms, 0}, {2999ms, 0}, {1ms, 1}, {10s, 2}, {2999ms, 2}, {1ms, 3}};
    for (const auto& step : steps) {
        TestClock().Advance(step.advance);
        ui_->RunPending();
        EXPECT_EQ(ticks, step.ticksAfter) << "after " << step.advance.count() << " ms more";
    }
}

TEST_F(DispatcherTimerTest, StopInsideTheTickAndDestroyingTheTimerEndTheTicks)
{
    auto once = std::make_unique<DispatcherTimer>(ui_);
    once->Interval(1s);
    int onceTicks = 0;
    auto onceToken = once->Tick.Add([&](DispatcherTimer& sender) {
        ++onceTicks;
        sender.Stop();
    });
    auto gone = std::make_unique<DispatcherTimer>(ui_);
    gone->Interval(1s);
    int goneTicks = 0;
    auto goneToken = gone->Tick.Add([&](DispatcherTimer&) { ++goneTicks; });
    ASSERT_TRUE(once->Start());
    ASSERT_TRUE(gone->Start());
    // Destroyed while started, without a Stop, and before its first period has passed.
    gone.reset();
    for (int i = 0; i < 3; ++i) {
        TestClock().Advance(1s);
        ui_->RunPending();
    }
    EXPECT_EQ(onceTicks, 1);
    EXPECT_FALSE(once->IsEnabled());
    EXPECT_EQ(goneTicks, 0);
}

TEST_F(DispatcherTimerTest, PostedWorkRunsBeforeADueTickAndAZeroIntervalTicksOncePerPump)
{
    DispatcherTimer timer(ui_);
    std::vector<std::string> order;
    auto token = timer.Tick.Add([&](DispatcherTimer&) { order.push_back("tick"); });
    // No interval is set, so the timer keeps its default and is due without any clock movement. It
    // starts before the work is posted, so "posted" coming first shows that order of starting
    // doesn't decide.
    ASSERT_TRUE(timer.Start());
    ASSERT_TRUE(ui_->Post([&] { order.push_back("posted"); }));
    EXPECT_EQ(ui_->RunPending(), 2u);
    EXPECT_EQ(ui_->RunPending(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"posted", "tick", "tick"}));
}

TEST_F(DispatcherTimerTest, RestartingCountsFromNowAndAStoppedDispatcherRefusesToStart)
{
    DispatcherTimer timer(ui_);
    timer.Interval(3s);
    int ticks = 0;
    auto token = timer.Tick.Add([&](DispatcherTimer&) { ++ticks; });
    ASSERT_TRUE(timer.Start());
    TestClock().Advance(2s);
    // Moves the due time from 3 s to 5 s. The pump at 4 s would tick if the first start still
    // counted.
    ASSERT_TRUE(timer.Start());
    TestClock().Advance(2s);
    ui_->RunPending();
    EXPECT_EQ(ticks, 0);
    TestClock().Advance(1s);
    ui_->RunPending();
    EXPECT_EQ(ticks, 1);

    ui_->Stop();
    EXPECT_FALSE(timer.Start());
    EXPECT_FALSE(timer.IsEnabled());
    EXPECT_THROW(timer.Interval(-1ms), std::invalid_argument);
}

TEST_F(DispatcherTimerTest, ATimerNeedsAUiThread)
{
    std::thread([] { EXPECT_THROW(DispatcherTimer(), std::logic_error); }).join();
    EXPECT_NO_THROW(DispatcherTimer());
}

TEST_F(DispatcherTimerTest, OnAThreadedDispatcherTheTickRunsOnItsThreadWhenTheClockGetsThere)
{
    auto dispatcher = Dispatcher::Create();
    std::promise<std::thread::id> ticked;
    std::unique_ptr<DispatcherTimer> timer;
    Platform::EventToken token;
    dispatcher
        ->RunAsync([&] {
            // Made on the dispatcher's thread because the default constructor takes no dispatcher
            // and needs a thread that has one.
            timer = std::make_unique<DispatcherTimer>();
            timer->Interval(500ms);
            token = timer->Tick.Add([&](DispatcherTimer& sender) {
                // Stopping first keeps the handler to one run; a second set_value on the promise
                // would throw.
                sender.Stop();
                ticked.set_value(std::this_thread::get_id());
            });
            ASSERT_TRUE(timer->Start());
        })
        .get();
    auto tick = ticked.get_future();
    TestClock().Advance(500ms);
    ASSERT_EQ(tick.wait_for(30s), std::future_status::ready);
    std::thread::id uiThread;
    dispatcher
        ->RunAsync([&] {
            uiThread = std::this_thread::get_id();
            // The token and timer are released on the thread that made them, before the locals
            // captured by the handler go away.
            token.Reset();
            timer.reset();
        })
        .get();
    EXPECT_EQ(tick.get(), uiThread);
}

} // namespace
