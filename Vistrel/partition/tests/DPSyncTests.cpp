#include "Vistrel/partition/DPSync.h"

#include "Platform/shm/NamedEvent.h"
#include "Platform/shm/NamedMutex.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace Lumira {
namespace {

class DPSyncTest : public Platform::Testing::PlatformTest {};

// Spins without sleeping until `done` holds or ten real seconds pass.
template <class Condition>
bool Eventually(Condition done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) {
            return false;
        }
        std::this_thread::yield();
    }
    return true;
}

bool OwnerEventOpensInChild()
{
    return Platform::Testing::RunInChild([] { return Platform::NamedEvent::Open(DPSync::OwnerEventName) ? 0 : 1; }) ==
           0;
}

// What another process finds when it tries the ownership mutex now: 0 taken,
// 1 held elsewhere, 2 left abandoned.
int OwnerMutexInChild()
{
    return Platform::Testing::RunInChild([] {
        auto mutex = Platform::NamedMutex::Create(DPSync::OwnerMutexName);
        const DWORD result = mutex ? mutex->Wait(0) : WAIT_FAILED;
        if (result == WAIT_OBJECT_0 || result == WAIT_ABANDONED) {
            mutex->Release();
        }
        return result == WAIT_OBJECT_0 ? 0 : result == WAIT_TIMEOUT ? 1 : result == WAIT_ABANDONED ? 2 : 3;
    });
}

// The child process's own object: it owns partitioning there until the
// parent lets the child go.
DPSync* g_childSync = nullptr;

int OwnInChild()
{
    g_childSync = new DPSync;
    g_childSync->EnsureOwnerThread();
    return Eventually([] { return g_childSync->IsOwner(); }) ? 0 : 1;
}

TEST_F(DPSyncTest, TheOnlyProcessOwnsAndStopHandsTheMutexBackAtOnce)
{
    auto sync = std::make_unique<DPSync>();
    EXPECT_FALSE(sync->IsOwner());
    sync->EnsureOwnerThread();
    ASSERT_TRUE(Eventually([&] { return sync->IsOwner(); }));
    EXPECT_TRUE(IsPartitionOwner());
    EXPECT_TRUE(OwnerEventOpensInChild());
    EXPECT_EQ(OwnerMutexInChild(), 1);

    const auto start = TestClock().TickCount64();
    sync->Stop();
    EXPECT_EQ(TestClock().TickCount64(), start); // the thread's 5000 ms wait woke at once
    EXPECT_FALSE(sync->IsOwner());
    EXPECT_FALSE(OwnerEventOpensInChild());
    EXPECT_EQ(OwnerMutexInChild(), 0); // released, not abandoned

    sync->EnsureOwnerThread(); // a stopped object stays passive
    EXPECT_FALSE(sync->IsOwner());
    sync.reset();
    EXPECT_EQ(OwnerMutexInChild(), 0);
}

// The second process takes over within one wait of the owner's end, whether
// the owner stops or dies holding the mutex.
TEST_F(DPSyncTest, AWaitingProcessOwnsWithinOneWaitOfTheOwnersStopOrDeath)
{
    for (const bool clean : {true, false}) {
        SCOPED_TRACE(clean ? "owner stops" : "owner dies");
        // Without a Stop the child ends with its thread holding the mutex, as a killed one does.
        Platform::Testing::HeldChild owner(OwnInChild, [clean] {
            if (clean) {
                g_childSync->Stop();
            }
        });
        ASSERT_EQ(owner.Ready(), 0);

        // A process that stops while it waits leaves the owner's mutex alone.
        // (Checked before other threads run here: a fork copies no thread.)
        {
            DPSync passive;
            passive.EnsureOwnerThread();
            passive.Stop();
            EXPECT_FALSE(passive.IsOwner());
        }
        EXPECT_EQ(OwnerMutexInChild(), 1);

        TestClock().SetAutoAdvance(true);
        DPSync sync;
        sync.EnsureOwnerThread();
        const auto start = TestClock().TickCount64();
        ASSERT_TRUE(Eventually([&] { return TestClock().TickCount64() - start > 2 * DPSync::WaitStepMs; }));
        EXPECT_FALSE(sync.IsOwner()); // kept waiting through whole waits


        // From here the clock moves only a millisecond at a time, and only
        // while this process is not the owner.
        TestClock().SetAutoAdvance(false);
        owner.Finish();
        const auto ended = TestClock().TickCount64();
        ASSERT_TRUE(Eventually([&] {
            if (sync.IsOwner()) {
                return true;
            }
            if (TestClock().TickCount64() - ended < DPSync::WaitStepMs) {
                TestClock().Advance(std::chrono::milliseconds(1));
            }
            return false;
        }));
        EXPECT_LE(TestClock().TickCount64() - ended, DPSync::WaitStepMs);
        sync.Stop();
        EXPECT_FALSE(sync.IsOwner());
        EXPECT_EQ(OwnerMutexInChild(), 0); // an inherited mutex is released once, cleanly
    }
}

} // namespace
} // namespace Lumira
