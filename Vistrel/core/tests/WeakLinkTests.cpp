/*
 * Checks that a WeakLink gives access to its object only until the owner is cut, and that Cut
 * waits for calls held on other threads. A caller takes a Hold, tests it, and uses the object
 * while the hold lives. Cut refuses new holds and returns once the holds of other threads have
 * ended, after which the object may be destroyed. The threaded tests order their steps with
 * promises, IsCut and counters instead of sleeps.
 */
#include "Vistrel/core/threads/WeakLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

struct Part {
    virtual ~Part() = default;
    int partCalls = 0;
};

// The counter is atomic because several threads may hold the object, and so call it, at the same
// time.
struct Target : Part {
    std::atomic<int> calls{0};
};

// Waits, without sleeping, until another thread's Cut has begun.
void AwaitCutBegun(const WeakLinkOwner<Target>& owner)
{
    while (!owner.IsCut()) {
        std::this_thread::yield();
    }
}

TEST(WeakLink, EveryLinkIsEmptyOnceCutWhetherTakenBeforeOrAfter)
{
    Target target;
    // Kept on the heap so that the owner can end before the links are tested; they must stay
    // usable, and empty, without it.
    auto owner = std::make_unique<WeakLinkOwner<Target>>(&target);
    const WeakLink<Target> before = owner->Link();
    const WeakLink<Part> asBase = before;
    // A link to a member rather than to the whole object; it is emptied by the same owner's cut.
    const WeakLink<int> toPart = owner->LinkTo(&target.partCalls);
    ASSERT_TRUE(before.Hold());
    ASSERT_TRUE(asBase.Hold());
    ASSERT_EQ(toPart.Hold().Get(), &target.partCalls);

    owner->Cut();
    const WeakLink<Target> after = owner->Link();
    owner.reset(); // a second cut, by the owner's end
    for (const bool held : {static_cast<bool>(before.Hold()), static_cast<bool>(asBase.Hold()),
                            static_cast<bool>(toPart.Hold()), static_cast<bool>(after.Hold()),
                            static_cast<bool>(WeakLink<Target>().Hold())}) {
        EXPECT_FALSE(held);
    }
}

TEST(WeakLink, LinksAreTheSameOnlyThroughOneOwnerToOneObject)
{
    Target first;
    Target second;
    const WeakLinkOwner<Target> owner(&first);
    const WeakLinkOwner<Target> other(&second);
    EXPECT_TRUE(owner.Link().SameAs(owner.Link()));
    EXPECT_FALSE(owner.Link().SameAs(other.Link()));
    EXPECT_FALSE(owner.Link().SameAs(WeakLink<Target>()));
}

TEST(WeakLink, ACutWaitsForACallHeldOnAnotherThreadAndRefusesNewOnes)
{
    Target target;
    WeakLinkOwner<Target> owner(&target);
    const WeakLink<Target> link = owner.Link();
    std::promise<void> entered;
    std::promise<void> release;
    // Starts as true, the failing value, in the flag below, so the test cannot pass unless the
    // caller thread has really written it.
    std::atomic<bool> cutReturned{false};
    bool cutReturnedDuringCall = true;

    std::thread caller([&] {
        const auto held = link.Hold();
        entered.set_value();
        release.get_future().wait();
        if (held) {
            held->calls++;
        }
        // Read while the hold is still alive: a true value here would mean that Cut returned in
        // the middle of a call.
        cutReturnedDuringCall = cutReturned.load();
    });
    // The cut may start only when the hold is taken; otherwise the caller could find the link
    // already empty and there would be nothing to wait for.
    entered.get_future().wait();
    std::thread cutter([&] {
        owner.Cut();
        cutReturned = true;
    });
    AwaitCutBegun(owner);
    EXPECT_FALSE(link.Hold()); // refused while the cut waits
    release.set_value();
    caller.join();
    cutter.join();
    EXPECT_FALSE(cutReturnedDuringCall);
    EXPECT_EQ(target.calls.load(), 1);
}

TEST(WeakLink, ACallMayHoldAgainAndCutOnItsOwnThread)
{
    Target target;
    WeakLinkOwner<Target> owner(&target);
    const WeakLink<Target> link = owner.Link();
    bool heldAgain = false;
    bool heldAfterOwnCut = true;
    {
        const auto outer = link.Hold();
        ASSERT_TRUE(outer);
        {
            const auto inner = link.Hold(); // a job run inline from inside the call
            heldAgain = static_cast<bool>(inner);
            // Two holds of this thread are open here, so a cut that waited for them would never
            // return.
            owner.Cut(); // the object stopped from one of its own calls: no wait for itself
        }
        // The outer hold is still open, yet a new one is refused: the cut counts from its start,
        // not from the end of the last call.
        heldAfterOwnCut = static_cast<bool>(link.Hold());
        outer->calls++; // the outer call still runs to its end
    }
    EXPECT_TRUE(heldAgain);
    EXPECT_FALSE(heldAfterOwnCut);
    EXPECT_EQ(target.calls.load(), 1);
}

TEST(WeakLink, NoCallOfManyThreadsRunsOnceTheCutHasReturned)
{
    constexpr int Threads = 8;
    auto target = std::make_unique<Target>();
    WeakLinkOwner<Target> owner(target.get());
    const WeakLink<Target> link = owner.Link();
    std::atomic<int> running{0};
    std::vector<std::thread> callers;
    for (int i = 0; i < Threads; ++i) {
        callers.emplace_back([&] {
            running++;
            for (;;) {
                const auto held = link.Hold();
                if (!held) {
                    return;
                }
                const auto nested = link.Hold(); // nesting on many threads at once
                held->calls++;
            }
        });
    }
    // Waits until the callers have started and made at least 8 calls together, so the cut falls
    // among running calls. One thread may have made several of them.
    while (running.load() < Threads || target->calls.load() < Threads) {
        std::this_thread::yield();
    }
    owner.Cut();
    // Read after Cut has returned and before the target is freed; the callers are joined only
    // later, so late ones meet the cut link.
    const int atCut = target->calls.load();
    target.reset(); // the object goes at once; a late call would touch freed memory
    for (auto& caller : callers) {
        caller.join();
    }
    EXPECT_GE(atCut, Threads);
}

} // namespace
} // namespace Lumira
