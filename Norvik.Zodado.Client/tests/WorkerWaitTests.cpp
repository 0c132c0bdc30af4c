/*
 * Exercises RunOnWorkerAndWait, which takes a callable that returns a Task and hands the task's
 * result or exception back to the blocked caller. HopTwice records the thread of each of its
 * steps, so the tests can compare them with the calling thread. The other coroutines throw after a
 * hop or wait for a value set by another thread.
 */
#include "Norvik.Zodado.Client/krel/WorkerWait.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>
#include <vector>

namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail {
namespace {

using ThreadId = std::thread::id;

class WorkerWaitTest : public Platform::Testing::PlatformTest {};

// The threads a request's steps ran on: its start, then after each hop.
Platform::Task<std::vector<ThreadId>> HopTwice(std::vector<ThreadId> threads)
{
    // The list is a by-value parameter that gets extended: an empty one comes back with three ids,
    // one that already holds three comes back with six.
    threads.push_back(std::this_thread::get_id());
    co_await Platform::resume_background();
    threads.push_back(std::this_thread::get_id());
    co_await Platform::resume_background();
    threads.push_back(std::this_thread::get_id());
    co_return threads;
}

TEST_F(WorkerWaitTest, ARequestRunsOnOneWorkerAndNeverOnTheCaller)
{
    const std::vector<ThreadId> threads = RunOnWorkerAndWait([] { return HopTwice({}); });
    ASSERT_EQ(threads.size(), 3u);
    EXPECT_NE(threads[0], std::this_thread::get_id());
    // A hop to the background from a worker must stay on that worker, so both later ids equal the
    // first.
    EXPECT_EQ(threads[1], threads[0]);
    EXPECT_EQ(threads[2], threads[0]);
}

TEST_F(WorkerWaitTest, ARequestThatWaitsForAnotherRequestCompletes)
{
    const std::vector<ThreadId> threads = RunOnWorkerAndWait([] {
        // The inner call is an argument of the outer HopTwice, so it blocks the outer request's
        // worker until the inner request has finished.
        return HopTwice(RunOnWorkerAndWait([] { return HopTwice({}); }));
    });
    ASSERT_EQ(threads.size(), 6u);
    for (ThreadId thread : threads) {
        EXPECT_NE(thread, std::this_thread::get_id());
    }
}

Platform::Task<int> FailAfterAHop()
{
    co_await Platform::resume_background();
    throw std::runtime_error("refused");
}

TEST_F(WorkerWaitTest, TheRequestsFailureReachesTheCaller)
{
    EXPECT_THROW(RunOnWorkerAndWait([] { return FailAfterAHop(); }), std::runtime_error);
}

Platform::Task<int> AwaitOnAWorker(Platform::Task<int> answer)
{
    co_await Platform::resume_background();
    co_return co_await answer;
}

// The answer comes from a thread of its own, whether the caller is still
// spinning for it or already blocked.
TEST_F(WorkerWaitTest, AnAnswerFromAnotherThreadReachesTheWaitingCaller)
{
    // Repeated because the replier races with the wait, so the answer may be set before or after
    // the caller begins to wait.
    for (int i = 0; i < 100; ++i) {
        Platform::TaskCompletionSource<int> answer;
        std::thread replier([answer] { answer.SetResult(42); });
        EXPECT_EQ(RunOnWorkerAndWait([&] { return AwaitOnAWorker(answer.GetTask()); }), 42);
        // Joined in each round, since destroying a joinable std::thread ends the process.
        replier.join();
    }
}

} // namespace
} // namespace Norvik::Zodado::Client::SDKs::KrelSDK::Helper::Detail
