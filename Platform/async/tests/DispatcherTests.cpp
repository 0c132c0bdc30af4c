/*
 * Checks the order, thread and failure rules of Dispatcher in both its forms: Create gives one
 * that runs work on a thread of its own, CreateManual one that runs it when its maker's thread
 * calls RunPending. Several tests use an empty RunAsync followed by get() as a barrier: the queue
 * keeps its order, so whatever was queued earlier has run once get() returns.
 */
#include "Platform/async/Dispatcher.h"
#include "Platform/async/Event.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

using Platform::Dispatcher;
using Platform::Task;

class DispatcherTest : public Platform::Testing::PlatformTest {};

TEST_F(DispatcherTest, PostedWorkRunsOnItsThreadInOrder)
{
    auto dispatcher = Dispatcher::Create();
    EXPECT_FALSE(dispatcher->HasThreadAccess());

    // Filled without a lock: only the dispatcher's thread touches these until the barrier below
    // has returned.
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    bool hadAccess = true;
    for (int i = 0; i < 100; ++i) {
        // Post and RunAsync share one queue and keep one order.
        auto work = [&, i] {
            order.push_back(i);
            threads.push_back(std::this_thread::get_id());
            hadAccess = hadAccess && dispatcher->HasThreadAccess();
        };
        if (i % 2 == 0) {
            ASSERT_TRUE(dispatcher->Post(work));
        } else {
            // Dropping the Task must not cancel the work, as the count of 100 below includes these
            // odd numbers.
            static_cast<void>(dispatcher->RunAsync(work));
        }
    }
    dispatcher->RunAsync([] {}).get();

    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(order[i], i);
    }
    EXPECT_TRUE(hadAccess);
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_THAT(threads, ::testing::Each(threads.front()));
}

TEST_F(DispatcherTest, RunAsyncCarriesTheWorksException)
{
    auto dispatcher = Dispatcher::Create();
    Task<void> task = dispatcher->RunAsync([] { throw std::invalid_argument("no such page"); });
    try {
        task.get();
        ADD_FAILURE() << "get() returned";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "no such page");
    }
    // The queue goes on after a failure.
    bool ran = false;
    dispatcher->RunAsync([&] { ran = true; }).get();
    EXPECT_TRUE(ran);
}

TEST_F(DispatcherTest, AFailingPostIsLoggedAndTheQueueGoesOn)
{
    Platform::DebugCapture capture;
    auto dispatcher = Dispatcher::Create();
    ASSERT_TRUE(dispatcher->Post([] { throw std::runtime_error("boom"); }));
    // The post has no Task to carry its exception, so the log is its only trace; the barrier makes
    // sure the line is written before it is looked for.
    dispatcher->RunAsync([] {}).get();
    EXPECT_THAT(capture.Lines(), ::testing::Contains("Dispatcher: work item failed: boom"));
}

TEST_F(DispatcherTest, ContinuationsOfRunAsyncResumeOnTheUiThread)
{
    auto dispatcher = Dispatcher::Create();
    // The UI thread is held until the body awaits: work that ended before the
    // await would let the body go on on its own thread.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ASSERT_TRUE(dispatcher->Post([released] { released.wait(); }));
    // The dispatcher is a parameter so that the coroutine's frame holds its own reference; a
    // capture would live in the lambda object instead.
    auto body = [](std::shared_ptr<Dispatcher> ui) -> Task<bool> {
        co_await ui->RunAsync([] {});
        co_return ui->HasThreadAccess();
    };
    auto task = body(dispatcher);
    // By now the body has suspended, with its work queued behind the held job, so the continuation
    // has to be brought back by the dispatcher.
    release.set_value();
    EXPECT_TRUE(task.get());
}

TEST_F(DispatcherTest, StopRunsWhatIsQueuedThenRefusesWork)
{
    auto dispatcher = Dispatcher::Create();
    std::vector<int> order;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(dispatcher->Post([&order, i] { order.push_back(i); }));
    }
    dispatcher->Stop();
    // Read without a barrier: Stop returns only after the queued work has run.
    EXPECT_EQ(order.size(), 20u);

    EXPECT_FALSE(dispatcher->Post([] {}));
    Task<void> refused = dispatcher->RunAsync([] {});
    // Refusal does not throw from RunAsync itself; it comes as a Task that is already finished and
    // throws from get().
    ASSERT_TRUE(refused.is_ready());
    EXPECT_THROW(refused.get(), std::runtime_error);
    // A second Stop must be harmless.
    dispatcher->Stop();
}

TEST_F(DispatcherTest, ReleasingTheLastReferenceOnTheUiThreadIsSafe)
{
    auto dispatcher = Dispatcher::Create();
    std::weak_ptr<Dispatcher> weak = dispatcher;
    Platform::Event go(true);
    Platform::Event released(true);
    // A pointer to a shared_ptr, so that the job can drop the reference itself at a chosen moment.
    auto holder = std::make_shared<std::shared_ptr<Dispatcher>>(dispatcher);
    ASSERT_TRUE(dispatcher->Post([holder, &go, &released] {
        go.Wait();
        holder->reset();
        released.Set();
    }));
    // The test gives up its reference before it sets `go`, which leaves the one in `holder` as the
    // last. The job's reset() then destroys the dispatcher on its own thread, which cannot join
    // itself.
    dispatcher.reset();
    go.Set();
    ASSERT_EQ(released.Wait(), WAIT_OBJECT_0);
    EXPECT_TRUE(weak.expired());
}

TEST_F(DispatcherTest, AManualDispatcherRunsWorkOnlyWhenPumped)
{
    auto dispatcher = Dispatcher::CreateManual();
    EXPECT_TRUE(dispatcher->HasThreadAccess());

    std::vector<int> order;
    Task<void> first = dispatcher->RunAsync([&] { order.push_back(1); });
    ASSERT_TRUE(dispatcher->Post([&] {
        order.push_back(2);
        // Work posted while pumping runs in the same pump, after what was queued.
        ASSERT_TRUE(dispatcher->Post([&] { order.push_back(4); }));
    }));
    ASSERT_TRUE(dispatcher->Post([&] { order.push_back(3); }));
    // RunAsync only queues, even when called on the dispatcher's own thread.
    EXPECT_FALSE(first.is_ready());
    EXPECT_TRUE(order.empty());

    // Three items are queued, and the second adds a fourth behind the third, so one call runs
    // four, in the order 1, 2, 3, 4.
    EXPECT_EQ(dispatcher->RunPending(), 4u);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(first.is_ready());
    EXPECT_EQ(dispatcher->RunPending(), 0u);
}

TEST_F(DispatcherTest, AManualDispatcherIsPumpedOnlyOnItsOwnThread)
{
    auto dispatcher = Dispatcher::CreateManual();
    bool refused = false;
    bool access = true;
    std::thread other([&] {
        access = dispatcher->HasThreadAccess();
        try {
            dispatcher->RunPending();
        } catch (const std::logic_error&) {
            refused = true;
        }
    });
    other.join();
    EXPECT_FALSE(access);
    EXPECT_TRUE(refused);
    // A dispatcher with its own thread cannot be pumped from outside either.
    EXPECT_THROW(Dispatcher::Create()->RunPending(), std::logic_error);
}

TEST_F(DispatcherTest, StoppingAManualDispatcherFailsWorkNeverPumped)
{
    auto dispatcher = Dispatcher::CreateManual();
    bool ran = false;
    Task<void> pending = dispatcher->RunAsync([&] { ran = true; });
    // Unlike the threaded form, a manual dispatcher does not run its queue on Stop. The waiting
    // Task is failed instead, so that nobody waits on it forever.
    dispatcher->Stop();
    EXPECT_FALSE(ran);
    ASSERT_TRUE(pending.is_ready());
    EXPECT_THROW(pending.get(), std::runtime_error);
    // Pumping after Stop is allowed and finds nothing: the dropped work has left the queue.
    EXPECT_EQ(dispatcher->RunPending(), 0u);
}

} // namespace
