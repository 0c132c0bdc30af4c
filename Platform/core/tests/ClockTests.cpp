/*
 * Drives the process clock through the test clock of the fixture, so hours pass without real
 * waiting. The tests change time through TestClock() or SleepFor and read the result through
 * Platform::GetClock(), the way other code does. They cover sleeping, the wrap of the 32-bit tick
 * count, timed waits on a condition variable and the offset of local time.
 */
#include "Platform/core/Clock.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace std::chrono_literals;

namespace {

class ClockTest : public Platform::Testing::PlatformTest {};

TEST_F(ClockTest, AnHourOfSleepReturnsAtOnceAndMovesTheClock)
{
    auto before = Platform::GetClock().TickCount64();
    // The standard clock measures real time here; five seconds leaves room for a slow machine and
    // is still far from an hour.
    auto realStart = std::chrono::steady_clock::now();
    Platform::GetClock().SleepFor(1h);
    EXPECT_LT(std::chrono::steady_clock::now() - realStart, 5s);
    EXPECT_EQ(Platform::GetClock().TickCount64() - before, 3'600'000u);
    // Stops the test if no sleep was recorded, since the next line reads element 0.
    ASSERT_EQ(TestClock().Sleeps().size(), 1u);
    EXPECT_EQ(TestClock().Sleeps()[0], 1h);
}

TEST_F(ClockTest, TickCount32WrapsAt2To32)
{
    // Five ticks below the largest 32-bit value. Ten more milliseconds lead to 0x100000004, whose
    // low 32 bits are 4, while the 64-bit count runs on.
    TestClock().SetTickCount64(0xFFFFFFFFull - 5);
    EXPECT_EQ(Platform::GetClock().TickCount32(), 0xFFFFFFFFu - 5);
    TestClock().Advance(10ms);
    EXPECT_EQ(Platform::GetClock().TickCount32(), 4u);
    EXPECT_EQ(Platform::GetClock().TickCount64(), 0x100000004ull);
}

TEST_F(ClockTest, TimedWaitEndsWhenAnotherThreadAdvancesPastTheDeadline)
{
    std::mutex m;
    std::condition_variable cv;
    std::atomic<bool> done{false};
    // Advances again and again because it may start before the wait has worked out its deadline; a
    // single jump of 2000 ms could come too early and leave the wait without an end.
    std::thread advancer([&] {
        while (!done) {
            TestClock().Advance(100ms);
            std::this_thread::yield();
        }
    });
    std::unique_lock lock(m);
    // The condition is never true, so only the deadline can end this wait.
    bool ready = Platform::GetClock().WaitFor(lock, cv, 2000ms, [] { return false; });
    // Has to come before the join, because the thread's loop ends only when it sees this flag.
    done = true;
    advancer.join();
    EXPECT_FALSE(ready);
}

TEST_F(ClockTest, TimedWaitSeesTheConditionBeforeTheDeadline)
{
    std::mutex m;
    std::condition_variable cv;
    bool flag = false;
    // May get the mutex before or after the wait begins. If it is first, the flag is already true
    // and its notification is gone, so the wait has to test the condition before it blocks.
    std::thread setter([&] {
        std::lock_guard lock(m);
        flag = true;
        cv.notify_all();
    });
    std::unique_lock lock(m);
    EXPECT_TRUE(Platform::GetClock().WaitFor(lock, cv, 2000ms, [&] { return flag; }));
    // If the wait came back early, the setter could still be waiting for this mutex, and joining
    // it with the lock held would never end.
    lock.unlock();
    setter.join();
}

TEST_F(ClockTest, AutoAdvanceReportsTheTimeOutAtOnce)
{
    // No second thread moves the clock here: the wait itself takes it forward by the full 2000 ms
    // and then reports the time-out.
    TestClock().SetAutoAdvance(true);
    std::mutex m;
    std::condition_variable cv;
    auto before = Platform::GetClock().TickCount64();
    std::unique_lock lock(m);
    EXPECT_FALSE(Platform::GetClock().WaitFor(lock, cv, 2000ms, [] { return false; }));
    EXPECT_EQ(Platform::GetClock().TickCount64() - before, 2000u);
}

TEST_F(ClockTest, LocalTimeFollowsTheOffset)
{
    TestClock().SetLocalOffset(std::chrono::minutes(120));
    // The two separate reads can be compared exactly because the test clock does not run on
    // between them.
    EXPECT_EQ(Platform::GetClock().LocalNow() - Platform::GetClock().UtcNow(), 2h);
}

} // namespace
