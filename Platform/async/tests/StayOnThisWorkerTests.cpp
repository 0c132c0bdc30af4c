/*
 * Checks on which thread a coroutine goes on after resume_background, by comparing thread ids.
 * Normally the hop goes to some pool thread, but while a StayOnThisWorker scope is open on a pool
 * thread, a hop made there goes on on that same thread. Helper coroutines first move to the pool,
 * record the worker's id, then hop again from inside and outside a scope and return the ids to the
 * test thread.
 */
#include "Platform/async/StayOnThisWorker.h"
#include "Platform/async/Task.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Platform::StayOnThisWorker;
using Platform::Task;
using ThreadId = std::thread::id;

class StayOnThisWorkerTest : public Platform::Testing::PlatformTest {};

Task<ThreadId> HopAndReport()
{
    co_await Platform::resume_background();
    co_return std::this_thread::get_id();
}

// Where a hop made from a pool thread goes on. Without a scope the worker
// blocks on the hop, so the hop can only go on on another thread.
struct Hop {
    ThreadId worker;
    ThreadId hop;
};

Task<Hop> HopFromAWorker(bool inScope)
{
    co_await Platform::resume_background();
    Hop hop{std::this_thread::get_id(), {}};
    if (inScope) {
        // The scope spans a blocking get() and no co_await, so it opens and closes on the same
        // thread.
        StayOnThisWorker stay;
        hop.hop = HopAndReport().get();
    } else {
        hop.hop = HopAndReport().get();
    }
    co_return hop;
}

TEST_F(StayOnThisWorkerTest, AHopFromAWorkerStaysOnItOnlyInsideAScope)
{
    struct Case {
        const char* name;
        bool inScope;
        bool staysOnTheWorker;
    };
    for (const Case& c : {Case{"InsideAScope", true, true}, Case{"WithoutAScope", false, false}}) {
        SCOPED_TRACE(c.name);
        const Hop hop = HopFromAWorker(c.inScope).get();
        // The test thread is blocked in get() and isn't a pool worker, so neither id may be its
        // own.
        EXPECT_NE(hop.worker, std::this_thread::get_id());
        EXPECT_EQ(hop.hop == hop.worker, c.staysOnTheWorker);
        EXPECT_NE(hop.hop, std::this_thread::get_id());
    }
}

TEST_F(StayOnThisWorkerTest, AScopeOnAThreadOutsideThePoolStillHandsTheHopToThePool)
{
    StayOnThisWorker stay;
    // A scope alone doesn't apply; the thread holding it must belong to the pool.
    EXPECT_FALSE(StayOnThisWorker::Applies());
    EXPECT_NE(HopAndReport().get(), std::this_thread::get_id());
}

struct NestedHops {
    ThreadId worker;
    ThreadId afterInnerScope;
    ThreadId afterOuterScope;
    // Both flags start at the opposite of the expected value, so the test fails if the coroutine
    // doesn't set them.
    bool appliedInside = false;
    bool appliedAfter = true;
};

Task<NestedHops> HopAfterNestedScopes()
{
    co_await Platform::resume_background();
    NestedHops hops{std::this_thread::get_id(), {}, {}};
    {
        StayOnThisWorker outer;
        {
            // Opens and closes at once. If closing it cleared the state instead of restoring it,
            // the outer scope would be lost and both checks below would fail.
            StayOnThisWorker inner;
        }
        hops.appliedInside = StayOnThisWorker::Applies();
        hops.afterInnerScope = HopAndReport().get();
    }
    hops.appliedAfter = StayOnThisWorker::Applies();
    hops.afterOuterScope = HopAndReport().get();
    co_return hops;
}

TEST_F(StayOnThisWorkerTest, TheEndOfAnInnerScopeLeavesTheOuterOneInForce)
{
    const NestedHops hops = HopAfterNestedScopes().get();
    EXPECT_TRUE(hops.appliedInside);
    EXPECT_EQ(hops.afterInnerScope, hops.worker);
    EXPECT_FALSE(hops.appliedAfter);
    EXPECT_NE(hops.afterOuterScope, hops.worker);
}

} // namespace
