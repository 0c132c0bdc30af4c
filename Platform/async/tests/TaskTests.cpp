/*
 * Checks coroutine tasks: how results and exceptions travel to get() and co_await, on which thread
 * bodies run, what happens to dropped tasks, and which failures are reported as unread. Small
 * coroutines build tasks that finish at once, on a pool thread or when a TaskCompletionSource is
 * set, and two tables of cases drive the failure tests. A task starts running when its coroutine
 * is called and goes on even if the task object is dropped, so anything a body uses must outlive
 * the body, not just the task.
 */
#include "Platform/async/Event.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/async/Task.h"
#include "Platform/async/ThreadPool.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

namespace {

using Platform::Task;
using Platform::TaskCompletionSource;

// A task has one owner and can only be moved, and its moves can't throw.
static_assert(!std::is_copy_constructible_v<Task<int>> && !std::is_copy_assignable_v<Task<int>>);
static_assert(std::is_nothrow_move_constructible_v<Task<int>> && std::is_nothrow_move_assignable_v<Task<void>>);

class TaskTest : public Platform::Testing::PlatformTest {};

Task<int> ThrowAtOnce()
{
    // The co_return after the throw can't be reached, but without it this would be an ordinary
    // function that throws at the call.
    throw std::runtime_error("bad argument");
    co_return 0;
}

Task<int> ThrowOnThePool()
{
    co_await Platform::resume_background();
    throw std::runtime_error("bad argument");
}

Task<int> ThrowAfterAwaiting(Task<void> gate)
{
    co_await gate;
    throw std::runtime_error("bad argument");
}

Task<int> PassOnTheFailure(Task<int> inner)
{
    // A failed inner task throws out of the co_await, so the addition is skipped and the same
    // exception ends this task. A successful 41 becomes 42.
    co_return co_await inner + 1;
}

// Each case ends in std::runtime_error("bad argument"), reached a different way.
struct FailureCase {
    const char* name;
    std::function<Task<int>()> start;
};

std::vector<FailureCase> FailureCases()
{
    return {
        {"BeforeTheFirstSuspension", [] { return ThrowAtOnce(); }},
        {"OnAPoolThread", [] { return ThrowOnThePool(); }},
        {"AfterACompletionSource",
         [] {
             TaskCompletionSource<void> gate;
             Task<int> task = ThrowAfterAwaiting(gate.GetTask());
             // The job holds its own copy of the source. Without it the source would end with this
             // lambda, and the task could fail as abandoned instead of with "bad argument".
             Platform::ThreadPool::Instance().Post([gate] { gate.SetResult(); });
             return task;
         }},
        {"FromException",
         [] { return Task<int>::FromException(std::make_exception_ptr(std::runtime_error("bad argument"))); }},
        {"ThroughAnAwaitingTask", [] { return PassOnTheFailure(ThrowOnThePool()); }},
    };
}

Task<std::string> CatchWhileAwaiting(Task<int> task)
{
    try {
        co_await task;
    } catch (const std::runtime_error& e) {
        // Only runtime_error is turned into text. Other types, such as the logic_error from an
        // empty task, leave through this coroutine's own task.
        co_return std::string("caught: ") + e.what();
    }
    co_return "nothing thrown";
}

TEST_F(TaskTest, AThrownExceptionReachesGet)
{
    for (const auto& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        // The task is kept in a variable, because the failure is read from it twice.
        Task<int> task = c.start();
        try {
            task.get();
            ADD_FAILURE() << "get() returned";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad argument");
        }
        // The stored failure is raised again on every read.
        EXPECT_THROW(task.get(), std::runtime_error);
        EXPECT_TRUE(task.is_ready());
    }
}

TEST_F(TaskTest, AThrownExceptionReachesCoAwait)
{
    for (const auto& c : FailureCases()) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CatchWhileAwaiting(c.start()).get(), "caught: bad argument");
    }
}

// Each case leaves its tasks behind, failed or not, read or not; `unread` says
// whether a failure was left that nobody read.
struct DropCase {
    const char* name;
    std::function<void()> leave;
    bool unread;
};

std::vector<DropCase> DropCases()
{
    return {
        {"FailedAndDropped", [] { (void)ThrowAtOnce(); }, true},
        {"DroppedWhilePendingThenFailed",
         [] {
             TaskCompletionSource<void> gate;
             (void)ThrowAfterAwaiting(gate.GetTask());
             gate.SetResult(); // resumes the body here, which fails after its task is gone
         },
         true},
        {"FromExceptionDropped",
         [] { (void)Task<int>::FromException(std::make_exception_ptr(std::runtime_error("bad argument"))); }, true},
        {"ReadOnlyByTheAwaitingTask", [] { (void)PassOnTheFailure(ThrowAtOnce()); }, true},
        {"AbandonedCompletionSource",
         [] {
             TaskCompletionSource<void> source;
             // Locals are destroyed in reverse order, so the task goes first and the source then
             // abandons an operation whose task is already gone.
             Task<void> task = source.GetTask();
         },
         true},
        {"ReadyButNotRead",
         [] {
             Task<int> task = ThrowAtOnce();
             // Asking whether the task is ready doesn't count as reading its failure.
             EXPECT_TRUE(task.is_ready());
         },
         true},
        {"ReadWithGet", [] { EXPECT_THROW(ThrowAtOnce().get(), std::runtime_error); }, false},
        {"ReadWithCoAwait", [] { EXPECT_EQ(CatchWhileAwaiting(ThrowAtOnce()).get(), "caught: bad argument"); },
         false},
        {"LeftOnPurpose",
         [] {
             auto fail = []() -> Task<void> {
                 throw std::runtime_error("bad argument");
                 co_return;
             };
             // FireAndForget reads the failure and logs a line of its own, which doesn't begin
             // with the unread prefix.
             Platform::FireAndForget(fail(), "Refreshing");
         },
         false},
        {"SucceededAndDropped", [] { (void)Task<int>::FromResult(1); }, false},
        {"CompletionSourceWithNoTaskTaken", [] { TaskCompletionSource<void> source; }, false},
    };
}

// A sanitizer build aborts where a plain build logs, so the same table runs as
// death tests there.
class TaskDeathTest : public TaskTest {};

TEST_F(TaskDeathTest, AFailureNobodyReadIsReportedAndNoOtherIs)
{
    ::testing::FLAGS_gtest_death_test_style = "threadsafe";
    const std::string line = "A task that nobody read failed: ";
    for (const auto& c : DropCases()) {
        SCOPED_TRACE(c.name);
        Platform::DebugCapture capture;
#ifdef NORVIK_SANITIZE
        if (c.unread) {
            // The statement dies in a child process, so nothing reaches this process's capture,
            // and the case ends here instead of running again below.
            EXPECT_DEATH(c.leave(), line);
            continue;
        }
#endif
        c.leave();
        std::vector<std::string> unreadLines;
        for (const auto& text : capture.Lines()) {
            // Keeps only reports of unread failures, since other lines may be captured too, such
            // as the one from FireAndForget.
            if (text.starts_with(line)) {
                unreadLines.push_back(text);
            }
        }
        if (c.unread) {
            // Exactly one report is expected per unread failure. The abandoned source gives the
            // second text, the other cases "bad argument".
            EXPECT_THAT(unreadLines, ::testing::ElementsAre(::testing::AnyOf(
                                         line + "bad argument", line + "the operation was abandoned before it completed")));
        } else {
            EXPECT_THAT(unreadLines, ::testing::IsEmpty());
        }
    }
}

Task<int> Answer() { co_return 42; }

Task<int> AnswerOnThePool()
{
    co_await Platform::resume_background();
    co_return 42;
}

TEST_F(TaskTest, ResultsReachGetAndCoAwait)
{
    struct Case {
        const char* name;
        std::function<Task<int>()> start;
    };
    const Case cases[] = {
        {"Synchronous", [] { return Answer(); }},
        {"OnAPoolThread", [] { return AnswerOnThePool(); }},
        {"FromResult", [] { return Task<int>::FromResult(42); }},
        {"AwaitedByAnother", [] { return PassOnTheFailure(Task<int>::FromResult(41)); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Task<int> task = c.start();
        EXPECT_EQ(task.get(), 42);
        // A copyable result stays in the task, so a second read gives the same value.
        EXPECT_EQ(task.get(), 42);
    }
}

TEST_F(TaskTest, TheBodyRunsOnTheCallingThreadUntilItFirstSuspends)
{
    TaskCompletionSource<int> source;
    std::thread::id ranOn;
    bool resumed = false;
    // The lambda captures by reference and its coroutine reads those captures after resuming, so
    // both the closure and the locals must still exist at SetResult. Keeping the closure in a
    // named variable ensures that.
    auto body = [&](Task<int> gate) -> Task<int> {
        ranOn = std::this_thread::get_id();
        int value = co_await gate;
        resumed = true;
        co_return value * 2;
    };
    Task<int> task = body(source.GetTask());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(task.is_ready());
    EXPECT_FALSE(resumed);

    // The body resumes inside this call, on this thread, so its effects can be checked on the next
    // line. The value is doubled, 21 giving 42.
    EXPECT_TRUE(source.SetResult(21));
    EXPECT_TRUE(resumed);
    EXPECT_TRUE(task.is_ready());
    EXPECT_EQ(task.get(), 42);
}

Task<int> CountDownAcrossThePool(int depth, std::shared_ptr<std::atomic<int>> offMainThread,
                                 std::thread::id mainThread)
{
    // Every level hops again, so each counts itself once, on whichever thread it arrives.
    co_await Platform::resume_background();
    if (std::this_thread::get_id() != mainThread) {
        ++*offMainThread;
    }
    if (depth == 0) {
        co_return 0;
    }
    int below = co_await CountDownAcrossThePool(depth - 1, offMainThread, mainThread);
    co_return below + 1;
}

TEST_F(TaskTest, AChainOfAwaitsAcrossThePoolCompletes)
{
    auto offMainThread = std::make_shared<std::atomic<int>>(0);
    Task<int> task = CountDownAcrossThePool(200, offMainThread, std::this_thread::get_id());
    EXPECT_EQ(task.get(), 200);
    // Depths 200 down to 0 make 201 bodies, all off the main thread. The result is one less,
    // because the body at depth 0 returns 0 and each of the 200 above it adds 1.
    EXPECT_EQ(offMainThread->load(), 201);
}

TEST_F(TaskTest, AnAwaiterIsResumedWhenCompletionRacesTheAwait)
{
    // The inner task completes on a pool thread while the outer one is busy
    // registering itself; it must resume exactly once either way.
    for (int round = 0; round < 500; ++round) {
        auto resumes = std::make_shared<std::atomic<int>>(0);
        // The counter is passed as a parameter, not captured, so the coroutine's frame holds its
        // own share of it.
        auto outer = [](std::shared_ptr<std::atomic<int>> count) -> Task<int> {
            int value = co_await AnswerOnThePool();
            ++*count;
            co_return value;
        };
        // The count goes up before the result is returned, so it is final for the first resumption
        // once get() is back.
        ASSERT_EQ(outer(resumes).get(), 42);
        ASSERT_EQ(resumes->load(), 1);
    }
}

TEST_F(TaskTest, ATaskDroppedBeforeItCompletesStillRunsToTheEnd)
{
    TaskCompletionSource<void> gate;
    auto finished = std::make_shared<bool>(false);
    {
        auto body = [](Task<void> wait, std::shared_ptr<bool> done) -> Task<void> {
            co_await wait;
            *done = true;
        };
        Task<void> dropped = body(gate.GetTask(), finished);
        // Still suspended on the gate when the scope ends, so the task object is dropped with its
        // body unfinished.
        EXPECT_FALSE(dropped.is_ready());
    }
    // Resumes the body on this thread. It works on the gate task and flag held in its own frame,
    // not on anything owned by the dropped task.
    gate.SetResult();
    EXPECT_TRUE(*finished);
}

TEST_F(TaskTest, ATaskDroppedWhileAPoolThreadFinishesItIsSafe)
{
    for (int round = 0; round < 200; ++round) {
        // The body holds only a reference to this event, so it is declared outside the inner scope
        // and waited for before the round ends. Dropping the task may fall before, during or after
        // the body's run, and the rounds give these orders a chance to occur.
        Platform::Event done(true);
        {
            auto body = [](Platform::Event& signal) -> Task<void> {
                co_await Platform::resume_background();
                signal.Set();
            };
            Task<void> dropped = body(done);
        }
        ASSERT_EQ(done.Wait(), WAIT_OBJECT_0);
    }
}

TEST_F(TaskTest, AMoveOnlyResultIsHandedOverOnce)
{
    auto body = []() -> Task<std::unique_ptr<int>> {
        co_await Platform::resume_background();
        co_return std::make_unique<int>(7);
    };
    Task<std::unique_ptr<int>> task = body();
    // A result that can't be copied is moved out of the task, so this read empties it. The next
    // get() throws instead of handing back a null pointer.
    std::unique_ptr<int> value = task.get();
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 7);
    EXPECT_THROW(task.get(), std::logic_error);
}

TEST_F(TaskTest, AnEmptyTaskRefusesToBeWaitedOn)
{
    Task<int> empty;
    EXPECT_FALSE(empty.is_ready());
    EXPECT_THROW(empty.get(), std::logic_error);
    Task<int> moved = Task<int>::FromResult(1);
    // Moving takes the state along and leaves the source task empty, like one made by default.
    Task<int> target = std::move(moved);
    EXPECT_EQ(target.get(), 1);
    EXPECT_THROW(CatchWhileAwaiting(std::move(moved)).get(), std::logic_error);
}

TEST_F(TaskTest, ACompletionSourceCompletesOnce)
{
    TaskCompletionSource<int> source;
    Task<int> task = source.GetTask();
    EXPECT_TRUE(source.SetResult(1));
    // The first outcome stands. Later attempts return false and change nothing, which lets racing
    // completers call without checking first.
    EXPECT_FALSE(source.SetResult(2));
    EXPECT_FALSE(source.SetException(std::make_exception_ptr(std::runtime_error("late"))));
    EXPECT_EQ(task.get(), 1);
}

TEST_F(TaskTest, ACompletionSourceDroppedUnfinishedFailsItsTask)
{
    Task<void> task;
    {
        TaskCompletionSource<void> source;
        task = source.GetTask();
        // Copies share one operation, which counts as abandoned only when the last copy is gone.
        // Both end with this scope, so the task is ready right after it.
        TaskCompletionSource<void> copy = source;
    }
    ASSERT_TRUE(task.is_ready());
    EXPECT_THROW(task.get(), std::runtime_error);
}

TEST_F(TaskTest, ASecondAwaiterAtTheSameTimeIsRefused)
{
    TaskCompletionSource<int> source;
    auto awaitIt = [](Task<int> task) -> Task<int> { co_return co_await task; };
    Task<int> first = awaitIt(source.GetTask());
    // The first coroutine is already suspended on the source, so this one's await throws at once
    // and its task is ready without the source being set.
    Task<int> second = awaitIt(source.GetTask());
    ASSERT_TRUE(second.is_ready());
    EXPECT_THROW(second.get(), std::logic_error);
    source.SetResult(5);
    // The refused awaiter hasn't disturbed the first one, which still gets its value.
    EXPECT_EQ(first.get(), 5);
}

} // namespace
