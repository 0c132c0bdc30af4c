/*
 * Exercises one wait on two objects, where the result names the event as index 0 and the mutex as
 * index 1. A forked child takes the mutex and stays alive, so the parent's wait ends through the
 * event, a time-out on the test clock, or the child's death.
 */
#include "Platform/shm/EventOrMutexWait.h"

#include "Platform/async/Event.h"
#include "Platform/shm/NamedMutex.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace Platform {
namespace {

class EventOrMutexWaitTest : public Testing::PlatformTest {};

constexpr const char* kName = "DP-862B5ADA-B38E-4F45-B2D0-19622AE6893";

// The unique_ptr is released on success so that returning does not destroy the handle: the child
// goes on owning the mutex until its process ends.
int HoldInChild()
{
    auto mutex = NamedMutex::Create(kName);
    return mutex && mutex->Wait(0) == WAIT_OBJECT_0 ? (mutex.release(), 0) : 1;
}

TEST_F(EventOrMutexWaitTest, ASetFromAnotherThreadWakesAWaitOnAMutexHeldElsewhereAtOnce)
{
    Testing::HeldChild holder(HoldInChild);
    ASSERT_EQ(holder.Ready(), 0);
    auto mutex = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex);
    Event stop(true);
    const auto start = TestClock().TickCount64();
    DWORD result = WAIT_FAILED;
    std::thread waiter([&] { result = WaitForEventOrMutex(stop, mutex.get(), 5000); });
    stop.Set();
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // Nothing advances the test clock here, so an equal tick count shows the event ended the wait
    // and not its 5000 ms limit.
    EXPECT_EQ(TestClock().TickCount64(), start);
}

TEST_F(EventOrMutexWaitTest, TheEventComesFirstAndLeavesTheMutexUntaken)
{
    auto mutex = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex);
    Event stop(true, true);
    EXPECT_EQ(WaitForEventOrMutex(stop, mutex.get(), 0), WAIT_OBJECT_0);
    // Release fails because this thread never became the owner: the set event won although the
    // mutex was free.
    EXPECT_FALSE(mutex->Release());
    EXPECT_EQ(WaitForEventOrMutex(stop, nullptr, 0), WAIT_OBJECT_0);
}

TEST_F(EventOrMutexWaitTest, AFreeOrAbandonedMutexIsTakenAndAHeldOneTimesOut)
{
    Event stop(true);
    std::unique_ptr<NamedMutex> mutex;
    {
        // Opened after the fork: a handle the child inherits would share its lock.
        Testing::HeldChild holder(HoldInChild);
        ASSERT_EQ(holder.Ready(), 0);
        mutex = NamedMutex::Create(kName);
        ASSERT_TRUE(mutex);
        TestClock().SetAutoAdvance(true);
        const auto start = TestClock().TickCount64();
        EXPECT_EQ(WaitForEventOrMutex(stop, mutex.get(), 5000), WAIT_TIMEOUT);
        EXPECT_GE(TestClock().TickCount64() - start, 5000u);
        EXPECT_EQ(WaitForEventOrMutex(stop, nullptr, 5000), WAIT_TIMEOUT);
    } // the holder dies owning it
    // The base code is WAIT_ABANDONED and the 1 is the mutex's index. The next wait reports
    // WAIT_OBJECT_0 + 1, as abandonment is told once.
    EXPECT_EQ(WaitForEventOrMutex(stop, mutex.get(), 5000), WAIT_ABANDONED + 1);
    EXPECT_TRUE(mutex->Release());
    EXPECT_EQ(WaitForEventOrMutex(stop, mutex.get(), 5000), WAIT_OBJECT_0 + 1);
    EXPECT_TRUE(mutex->Release());
}

} // namespace
} // namespace Platform
