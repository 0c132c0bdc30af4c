/*
 * Checks a thread that runs posted calls in order, each tagged with a receiver's address by which
 * it can be cancelled. The receivers are plain ints used only for their addresses. Promises hold
 * the thread at chosen points so that it is known which call is running and which are queued when
 * Cancel is made.
 */
#include "Platform/async/NotificationThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>
#include <vector>

namespace {

using Platform::NotificationThread;

TEST(NotificationThreadTest, CallsRunInOrderOnAThreadOfTheirOwn)
{
    NotificationThread thread;
    std::vector<int> order;
    std::thread::id ranOn;
    for (int i = 0; i < 5; ++i) {
        thread.Post(&order, [&, i] {
            order.push_back(i);
            ranOn = std::this_thread::get_id();
        });
    }
    // Has to come before the reads below: order and ranOn are plain variables written on the other
    // thread.
    thread.WaitIdle();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_NE(ranOn, std::this_thread::get_id());
}

TEST(NotificationThreadTest, CancelDropsWhatIsQueuedForTheReceiverOnly)
{
    NotificationThread thread;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int receiver = 0;
    int other = 0;
    std::atomic<int> receiverCalls{0};
    std::atomic<int> otherCalls{0};
    // Occupies the thread, so the two calls that follow are still queued at the Cancel.
    thread.Post(&other, [released] { released.wait(); });
    thread.Post(&receiver, [&] { ++receiverCalls; });
    thread.Post(&other, [&] { ++otherCalls; });
    // Must return while the other receiver's call is still running, because that call is released
    // only on the next line.
    thread.Cancel(&receiver);
    release.set_value();
    thread.WaitIdle();
    EXPECT_EQ(receiverCalls, 0);
    EXPECT_EQ(otherCalls, 1);
}

TEST(NotificationThreadTest, CancelReturnsOnlyAfterTheReceiversRunningCall)
{
    NotificationThread thread;
    std::promise<void> entered;
    std::promise<void> release;
    std::atomic<bool> finished{false};
    int receiver = 0;
    thread.Post(&receiver, [&] {
        entered.set_value();
        release.get_future().wait();
        finished = true;
    });
    // Without this wait Cancel could find the call still queued and drop it, and finished would
    // stay false.
    entered.get_future().wait();
    // The release comes from a second thread because this one is blocked in Cancel until the call
    // ends.
    std::thread releaser([&] { release.set_value(); });
    thread.Cancel(&receiver);
    EXPECT_TRUE(finished);
    releaser.join();
}

TEST(NotificationThreadTest, AReceiverMayCancelFromInsideItsOwnCall)
{
    NotificationThread thread;
    int receiver = 0;
    std::atomic<int> calls{0};
    // Both calls are queued before the first runs, else the cancel could come
    // before the second is posted and leave it nothing to drop.
    std::promise<void> queued;
    std::shared_future<void> bothQueued = queued.get_future().share();
    int holder = 0;
    thread.Post(&holder, [bothQueued] { bothQueued.wait(); });
    thread.Post(&receiver, [&] {
        ++calls;
        // Waiting for the running call here would mean waiting for itself, so Cancel has to return
        // at once and drop just the queued one.
        thread.Cancel(&receiver);
    });
    thread.Post(&receiver, [&] { ++calls; });
    queued.set_value();
    thread.WaitIdle();
    EXPECT_EQ(calls, 1);
}

} // namespace
