#include "Platform/async/Task.h"
#include "Platform/async/ThreadPool.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

using Platform::Task;
using Platform::ThreadPool;

class ThreadPoolTest : public Platform::Testing::PlatformTest {};

// Each level starts the next on the pool and then blocks its own pool thread
// until that one is done: a fixed-size pool runs out of threads and hangs.
Task<int> BlockOnALaterPoolTask(int level, int last)
{
    co_await Platform::resume_background();
    if (level == last) {
        co_return 0;
    }
    Task<int> later = BlockOnALaterPoolTask(level + 1, last);
    co_return later.get() + 1;
}

TEST_F(ThreadPoolTest, EveryThreadBlockingOnALaterTaskStillCompletes)
{
    const int levels = static_cast<int>(ThreadPool::DefaultIdleCap()) * 4 + 16;
    EXPECT_EQ(BlockOnALaterPoolTask(0, levels).get(), levels);
}

TEST_F(ThreadPoolTest, DestroyingAPoolRunsWhatWasQueuedThenJoins)
{
    auto ran = std::make_shared<std::atomic<int>>(0);
    {
        ThreadPool pool(1);
        for (int i = 0; i < 100; ++i) {
            pool.Post([ran, &pool] {
                ++*ran;
                // Work queued while the pool drains runs too.
                pool.Post([ran] { ++*ran; });
            });
        }
    }
    EXPECT_EQ(ran->load(), 200);
}

// Right after a job ends its worker spins for the next one; what comes beyond
// that one must still wake or start another thread.
TEST_F(ThreadPoolTest, WorkPostedWhileAWorkerSpinsForMoreAllRuns)
{
    // Shared with the jobs, which may still be returning when the test goes on.
    struct Round {
        std::promise<void> firstDone;
        std::promise<void> a;
        std::promise<void> b;
        std::shared_future<void> aStarted = a.get_future().share();
        std::shared_future<void> bStarted = b.get_future().share();
        std::promise<void> bothDone;
        std::atomic<int> ended{0};
    };
    ThreadPool pool(2);
    for (int i = 0; i < 200; ++i) {
        auto round = std::make_shared<Round>();
        pool.Post([round] { round->firstDone.set_value(); });
        round->firstDone.get_future().get();
        // Each waits for the other: both need a thread at once.
        pool.Post([round] {
            round->a.set_value();
            round->bStarted.wait();
            if (++round->ended == 2) {
                round->bothDone.set_value();
            }
        });
        pool.Post([round] {
            round->b.set_value();
            round->aStarted.wait();
            if (++round->ended == 2) {
                round->bothDone.set_value();
            }
        });
        round->bothDone.get_future().get();
    }
}

TEST_F(ThreadPoolTest, AFailingWorkItemIsLoggedAndThePoolGoesOn)
{
    Platform::DebugCapture capture;
    std::atomic<int> ran{0};
    {
        ThreadPool pool(2);
        pool.Post([] { throw std::runtime_error("boom"); });
        pool.Post([] { throw 7; });
        pool.Post([&] { ++ran; });
    }
    EXPECT_EQ(ran.load(), 1);
    EXPECT_THAT(capture.Lines(), ::testing::UnorderedElementsAre("ThreadPool: work item failed: boom",
                                                                 "ThreadPool: work item failed with an unknown exception"));
}

} // namespace
