/*
 * Checks a named mutex between processes and between threads of one process. Ownership belongs to
 * a thread and is counted, whichever handle of the name is used, and a holder that dies passes the
 * mutex on marked as abandoned. Children take it and then stay, exit, get killed or release it,
 * while the parent reads the outcome from its own wait.
 */
#include "Platform/shm/NamedMutex.h"

#include "Platform/core/LastError.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace Platform {
namespace {

class NamedMutexTest : public Testing::PlatformTest {};

constexpr const char* kName = "Lumira_Menu_locker";

TEST_F(NamedMutexTest, AWaitOnAMutexHeldElsewhereTimesOutOnTheClock)
{
    Testing::HeldChild holder([] {
        auto mutex = NamedMutex::Create(kName);
        // release() keeps the handle from being destroyed on return, so the child still owns the
        // mutex while the parent waits.
        return mutex && mutex->Wait(0) == WAIT_OBJECT_0 ? (mutex.release(), 0) : 1;
    });
    ASSERT_EQ(holder.Ready(), 0);

    auto mutex = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex);
    // The clock moves on by itself from here, so the 10000 ms limit passes without that much real
    // time.
    TestClock().SetAutoAdvance(true);
    const auto start = TestClock().TickCount64();
    EXPECT_EQ(mutex->Wait(10000), WAIT_TIMEOUT);
    EXPECT_GE(TestClock().TickCount64() - start, 10000u);
    EXPECT_EQ(mutex->Wait(0), WAIT_TIMEOUT);
}

// Ended, or killed and not yet reaped by its parent: either way it holds nothing.
TEST_F(NamedMutexTest, AHolderThatDiesOwningItLeavesItAbandoned)
{
    for (const bool killed : {false, true}) {
        // Declared before the mutex and so destroyed after it: a killed child is not reaped until
        // the checks below are done.
        Testing::HeldChild holder([] {
            auto mutex = NamedMutex::Create(kName);
            return mutex && mutex->Wait(0) == WAIT_OBJECT_0 ? (mutex.release(), 0) : 1;
        });
        ASSERT_EQ(holder.Ready(), 0);
        if (killed) {
            holder.Kill();
        } else {
            holder.Finish(); // exits without releasing
        }

        auto mutex = NamedMutex::Create(kName);
        ASSERT_TRUE(mutex);
        EXPECT_EQ(mutex->Wait(0), WAIT_ABANDONED) << (killed ? "killed" : "ended");
        EXPECT_TRUE(mutex->Release());
        EXPECT_EQ(mutex->Wait(0), WAIT_OBJECT_0); // abandoned once, then as usual
        EXPECT_TRUE(mutex->Release());
    }
}

TEST_F(NamedMutexTest, AMutexReleasedByItsHolderIsTakenCleanly)
{
    const int code = Testing::RunInChild([] {
        auto mutex = NamedMutex::Create(kName);
        if (!mutex || mutex->Wait(0) != WAIT_OBJECT_0) {
            return 1;
        }
        return mutex->Release() ? 0 : 2;
    });
    ASSERT_EQ(code, 0);
    auto mutex = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex);
    // WAIT_OBJECT_0, not WAIT_ABANDONED: the child exited too, but it had released first.
    EXPECT_EQ(mutex->Wait(0), WAIT_OBJECT_0);
}

TEST_F(NamedMutexTest, TheOwningThreadMayTakeItAgainAndOnlyItMayRelease)
{
    auto mutex = NamedMutex::Create(kName);
    auto sameName = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex && sameName);
    ASSERT_EQ(mutex->Wait(0), WAIT_OBJECT_0);
    // The second wait by the owner succeeds at once and raises the count to two, so two releases
    // are needed before another thread can have the mutex.
    ASSERT_EQ(sameName->Wait(0), WAIT_OBJECT_0); // one mutex, whichever handle

    TestClock().SetAutoAdvance(true);
    DWORD otherThread = 0;
    BOOL otherRelease = TRUE;
    // Joined before anything is checked, so the results are complete. The other thread can neither
    // release the mutex nor take it, though it uses the very same handles.
    std::thread([&] {
        otherRelease = sameName->Release();
        otherThread = mutex->Wait(5000);
    }).join();
    EXPECT_FALSE(otherRelease);
    EXPECT_EQ(otherThread, WAIT_TIMEOUT);

    // Each handle gives back one of the two holds. The third Release finds nothing owned and fails
    // with ERROR_NOT_OWNER.
    EXPECT_TRUE(mutex->Release());
    EXPECT_TRUE(sameName->Release());
    SetLastError(0);
    EXPECT_FALSE(mutex->Release());
    EXPECT_EQ(GetLastError(), ERROR_NOT_OWNER);

    std::thread([&] {
        // With the count back at zero, a different thread gets it without waiting.
        otherThread = mutex->Wait(0);
        otherRelease = mutex->Release();
    }).join();
    EXPECT_EQ(otherThread, WAIT_OBJECT_0);
    EXPECT_TRUE(otherRelease);
}

TEST_F(NamedMutexTest, AWaiterInTheProcessTakesItWhenReleasedBeforeItsTimeOut)
{
    auto mutex = NamedMutex::Create(kName);
    ASSERT_TRUE(mutex);
    ASSERT_EQ(mutex->Wait(0), WAIT_OBJECT_0);
    const auto start = TestClock().TickCount64();
    DWORD result = 0;
    // The waiter may start before or after the release below; both orders must end in
    // WAIT_OBJECT_0. It releases the mutex itself, since no other thread could.
    std::thread waiter([&] { result = mutex->Wait(10000); mutex->Release(); });
    EXPECT_TRUE(mutex->Release());
    waiter.join();
    EXPECT_EQ(result, WAIT_OBJECT_0);
    // The clock was never advanced, so the wait ended by the release and not by its limit.
    EXPECT_EQ(TestClock().TickCount64(), start);
}

TEST_F(NamedMutexTest, AnEmptyNameIsRefused)
{
    EXPECT_FALSE(NamedMutex::Create(""));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

} // namespace
} // namespace Platform
