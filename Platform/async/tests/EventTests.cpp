/*
 * Checks single events and waits on several of them, using the Windows-style result codes. Zero
 * timeouts probe a state without blocking, and real waits are ended by another thread or by the
 * test clock, so no case has to sit out its timeout in real time. A successful wait on an auto
 * reset event also clears it, so each probe is itself a change of state and the order of the Wait
 * calls matters.
 */
#include "Platform/async/Event.h"
#include "Platform/core/LastError.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Platform::Event;

class EventTest : public Platform::Testing::PlatformTest {};

TEST_F(EventTest, ManualResetStaysSetAutoResetReleasesOneWait)
{
    struct Case {
        const char* name;
        bool manualReset;
        bool initialState;
        bool reset;
        DWORD first;
        DWORD second;
    };
    // Two waits tell the kinds apart: after one Set state, a manual reset event satisfies both,
    // while an auto reset event satisfies the first and times out on the second.
    const Case cases[] = {
        {"ManualSet", true, true, false, WAIT_OBJECT_0, WAIT_OBJECT_0},
        {"AutoSet", false, true, false, WAIT_OBJECT_0, WAIT_TIMEOUT},
        {"ManualReset", true, true, true, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"AutoReset", false, true, true, WAIT_TIMEOUT, WAIT_TIMEOUT},
        {"ManualUnset", true, false, false, WAIT_TIMEOUT, WAIT_TIMEOUT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event event(c.manualReset, c.initialState);
        if (c.reset) {
            event.Reset();
        }
        EXPECT_EQ(event.Wait(0), c.first);
        EXPECT_EQ(event.Wait(0), c.second);
    }
}

TEST_F(EventTest, ATimedWaitTimesOutOnTheTestClockWithoutWaiting)
{
    // With auto advance the timed wait itself moves the clock, so exactly 2000 ms pass on it with
    // no second thread.
    TestClock().SetAutoAdvance(true);
    const std::uint64_t before = TestClock().TickCount64();
    Event event(true);
    EXPECT_EQ(event.Wait(2000), WAIT_TIMEOUT);
    EXPECT_EQ(TestClock().TickCount64() - before, 2000u);
}

TEST_F(EventTest, ATimedWaitEndsWhenTheClockIsMovedPastItsDeadline)
{
    Event event(false);
    std::atomic<bool> done{false};
    // Keeps moving the clock until the wait has returned, because a single jump could land before
    // Wait has worked out its deadline and then count for nothing. From that point about 20 steps
    // of 100 ms cover the 2000 ms.
    std::thread advancer([&] {
        while (!done) {
            TestClock().Advance(100ms);
            std::this_thread::yield();
        }
    });
    DWORD result = event.Wait(2000);
    done = true;
    advancer.join();
    EXPECT_EQ(result, WAIT_TIMEOUT);
}

TEST_F(EventTest, SettingFromAnotherThreadReleasesTheWaiter)
{
    // Covers the wait without a deadline and the one with a deadline. The setter may run before or
    // after Wait begins; both orders must release it.
    for (DWORD timeout : {INFINITE, DWORD{60'000}}) {
        SCOPED_TRACE(timeout);
        Event event(false);
        std::thread setter([&] { event.Set(); });
        EXPECT_EQ(event.Wait(timeout), WAIT_OBJECT_0);
        setter.join();
        // The wait above used up the signal, so the event is clear again.
        EXPECT_EQ(event.Wait(0), WAIT_TIMEOUT);
    }
}

TEST_F(EventTest, WaitForMultipleAnyOrAll)
{
    struct Case {
        const char* name;
        bool waitAll;
        std::vector<bool> set;
        DWORD result;
        std::vector<bool> setAfter; // which events are still set afterwards
    };
    // Event 0 and 2 are auto reset, event 1 manual reset.
    const Case cases[] = {
        {"AnyNoneSet", false, {false, false, false}, WAIT_TIMEOUT, {false, false, false}},
        {"AnyLowestIndexWins", false, {false, true, true}, WAIT_OBJECT_0 + 1, {false, true, true}},
        {"AnyTakesOnlyTheAutoResetOneItReports", false, {false, false, true}, WAIT_OBJECT_0 + 2, {false, false, false}},
        {"AllButOneSet", true, {true, false, true}, WAIT_TIMEOUT, {true, false, true}},
        {"AllSetTakesTheAutoResetOnes", true, {true, true, true}, WAIT_OBJECT_0, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event a(false), b(true), d(false);
        std::vector<Event*> events{&a, &b, &d};
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (c.set[i]) {
                events[i]->Set();
            }
        }
        EXPECT_EQ(Platform::WaitForMultiple(events, c.waitAll, 0), c.result);
        for (std::size_t i = 0; i < events.size(); ++i) {
            // Probe the manual one without changing it; the auto ones would be taken.
            EXPECT_EQ(events[i]->Wait(0) == WAIT_OBJECT_0, c.setAfter[i]) << "event " << i;
        }
    }
}

TEST_F(EventTest, WaitForAllWaitsUntilTheLastIsSet)
{
    Event a(false), b(false);
    std::vector<Event*> events{&a, &b};
    a.Set();
    std::thread setter([&] { b.Set(); });
    // Event a is already set, so the wait can end only through b, whichever thread gets there
    // first.
    EXPECT_EQ(Platform::WaitForMultiple(events, true, INFINITE), WAIT_OBJECT_0);
    setter.join();
    EXPECT_EQ(a.Wait(0), WAIT_TIMEOUT);
}

TEST_F(EventTest, WaitForMultipleRefusesBadLists)
{
    Event a(true, true);
    std::vector<Event*> tooMany;
    // The inclusive bound makes the list one entry longer than the limit.
    for (std::size_t i = 0; i <= Platform::MAXIMUM_WAIT_OBJECTS; ++i) {
        tooMany.push_back(&a);
    }
    struct Case {
        const char* name;
        std::vector<Event*> events;
    };
    const Case cases[] = {
        {"Empty", {}},
        {"Null", {&a, nullptr}},
        {"Repeated", {&a, &a}},
        {"TooMany", tooMany},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the error left by the previous case, so that the check below sees only what this
        // call set.
        Platform::SetLastError(0);
        EXPECT_EQ(Platform::WaitForMultiple(c.events, false, 0), WAIT_FAILED);
        EXPECT_EQ(Platform::GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

} // namespace
