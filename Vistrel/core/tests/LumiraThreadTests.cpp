/*
 * Runs a real worker thread and checks the order of its queues, cancelling, waiting and stopping.
 * A test usually blocks the worker with a gate, queues named jobs behind it, opens the gate, waits
 * on a token and compares the recorded names. Without the gate the worker could take the first job
 * before the next is posted, and the order would be chance. Time limits run on the test clock,
 * which advances by itself only while a test switches that on.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WorkerState.h"

#include "Platform/com/ComRuntime.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace Lumira {
namespace {

// Holds the worker inside a job until the test lets it go.
struct Gate {
    std::promise<void> started;
    std::promise<void> release;
    // Taken from release, so it has to be declared after it.
    std::shared_future<void> released = release.get_future().share();
    // Remembers that release was fulfilled, since fulfilling a promise twice throws.
    bool open = false;
};

class LumiraThreadTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { thread_.Start(); }

    // Opens the gates before stopping; a worker still held in a job could not end. This also
    // covers tests that left early on a failed assertion.
    void TearDown() override
    {
        TestClock().SetAutoAdvance(false);
        for (auto& gate : gates_) {
            Open(*gate);
        }
        thread_.Stop(LumiraThread::StopWaitMs);
    }

    // Occupies the worker; returns once the job runs.
    std::shared_ptr<Gate> Block(std::shared_ptr<IWorkToken>* token = nullptr)
    {
        // Shared between the job and the fixture, so the gate lives as long as either of them
        // needs it.
        auto gate = std::make_shared<Gate>();
        gates_.push_back(gate);
        auto started = gate->started.get_future();
        thread_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([gate](auto&, auto&, auto*) {
                         gate->started.set_value();
                         gate->released.wait();
                     })),
                     token);
        started.wait();
        return gate;
    }

    // May be called repeatedly: tests open their gate themselves and TearDown goes over all of
    // them again.
    static void Open(Gate& gate)
    {
        if (!gate.open) {
            gate.open = true;
            gate.release.set_value();
        }
    }

    // Makes a job that appends its name to ran_ when it runs. With the default id 0, jobs queued
    // next to each other do not replace one another.
    std::shared_ptr<ILumiraJob> Record(std::string name, std::uint64_t jobId = 0)
    {
        auto job = std::make_shared<ActionJob>([this, name](auto&, auto&, auto*) {
            std::lock_guard lock(mutex_);
            ran_.push_back(name);
        });
        job->SetJobId(jobId);
        return job;
    }

    // Returns a copy made under the lock, so a test can compare it while the worker goes on.
    std::vector<std::string> Ran()
    {
        std::lock_guard lock(mutex_);
        return ran_;
    }

    std::mutex mutex_;
    std::vector<std::string> ran_;
    std::vector<std::shared_ptr<Gate>> gates_;
    // Declared last and so destroyed first, before the mutex and the lists that its jobs use.
    LumiraThread thread_;
};

class Supersession : public LumiraThreadTest, public ::testing::WithParamInterface<std::uint64_t> {};

TEST_P(Supersession, OnlyTheLastOfABurstRunsAndTheOthersReportCancelled)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> tokens[3];
    for (int i = 0; i < 3; ++i) {
        thread_.Post(PostKind::Normal, Delegate(Record("job" + std::to_string(i), GetParam())), &tokens[i]);
        ASSERT_NE(tokens[i], nullptr);
    }
    Open(*gate);
    // The last job comes after the others in the queue, so once it is done their fate is settled
    // too.
    EXPECT_EQ(tokens[2]->Wait(-1).status, JobResult::Done);
    EXPECT_EQ(Ran(), std::vector<std::string>{"job2"});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(tokens[i]->GetState(), WorkOperation::Cancelled);
        EXPECT_EQ(tokens[i]->Wait(2000).status, JobResult::None);
    }
}

// Covers both ways to be replaced: id 1 gives way to any job behind it, 4096 to one with the same
// id.
INSTANTIATE_TEST_SUITE_P(Ids, Supersession, ::testing::Values(1u, 4096u));

TEST_F(LumiraThreadTest, JobsWithOrdinaryIdsAllRun)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> last;
    thread_.Post(PostKind::Normal, Delegate(Record("a", 5)), nullptr);
    // The same id 5 again, which is too low for equal ids to replace each other, so "a" must not
    // be lost.
    thread_.Post(PostKind::Normal, Delegate(Record("b", 5)), &last);
    Open(*gate);
    last->Wait(-1);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"a", "b"}));
}

TEST_F(LumiraThreadTest, PriorityJobOvertakesQueuedNormalJob)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> normal;
    thread_.Post(PostKind::Normal, Delegate(Record("normal")), &normal);
    thread_.Post(PostKind::Priority, Delegate(Record("priority")), nullptr);
    Open(*gate);
    // Waiting for the normal job is enough, because the priority job has to run before it.
    normal->Wait(-1);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"priority", "normal"}));
}

TEST_F(LumiraThreadTest, KindOneFromTheWorkerRunsInlineAndKindTwoQueues)
{
    std::shared_ptr<IWorkToken> token;
    thread_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([this](auto&, auto&, auto*) {
                     thread_.Post(PostKind::InlineOrPriority, Delegate(Record("inline")), nullptr);
                     thread_.Post(PostKind::Priority, Delegate(Record("queued")), nullptr);
                     // Locked only after both posts. The inline job runs inside Post and takes the
                     // same mutex, which is not recursive, so locking earlier would hang the
                     // worker.
                     std::lock_guard lock(mutex_);
                     ran_.push_back("poster");
                 })),
                 &token);
    token->Wait(-1);
    std::shared_ptr<IWorkToken> after;
    // An empty job queued behind the priority job: when it is done, "queued" has been recorded.
    thread_.Post(PostKind::Normal, Delegate(std::make_shared<EmptyJob>()), &after);
    after->Wait(-1);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"inline", "poster", "queued"}));
}

TEST_F(LumiraThreadTest, ExecuteFromTheWorkerRunsInline)
{
    JobResult inner;
    JobResult outer = thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) {
        // If this were queued, the worker would wait for a job that only it can run, so the call
        // has to run the job inside the outer one.
        inner = thread_.Execute(Delegate(Record("inner")));
    })));
    EXPECT_EQ(outer.status, JobResult::Done);
    EXPECT_EQ(inner.status, JobResult::Done);
    EXPECT_EQ(Ran(), std::vector<std::string>{"inner"});
}

TEST_F(LumiraThreadTest, ExecuteOnAStoppedWorkerRaisesBadException)
{
    // Stopping again in TearDown must therefore be harmless on a worker that has already stopped.
    thread_.Stop(LumiraThread::StopWaitMs);
    EXPECT_FALSE(thread_.IsRunning());
    try {
        thread_.Execute(Delegate(Record("never")));
        FAIL() << "no exception";
    } catch (const std::bad_exception& error) {
        EXPECT_STREQ(error.what(), "bad exception");
    }
    // A worker that was never started has to answer like one that was stopped.
    LumiraThread neverStarted;
    EXPECT_THROW(neverStarted.Execute(Delegate(Record("never"))), std::bad_exception);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(LumiraThreadTest, LimitedWaitBehindALongJobTimesOutOnTheClockAndTheJobStillRuns)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> token;
    thread_.Post(PostKind::Normal, Delegate(Record("later")), &token);

    const auto before = TestClock().TickCount64();
    TestClock().SetAutoAdvance(true);
    JobResult waited = token->Wait(2000);
    TestClock().SetAutoAdvance(false);
    EXPECT_EQ(waited.status, JobResult::TimedOut);
    EXPECT_EQ(waited.value, nullptr);
    // The limit passed was 2000, yet 15000 ms go by on the test clock before the wait gives up.
    // Callers cannot take their own figure as the time spent here.
    EXPECT_EQ(TestClock().TickCount64() - before, 15000u);
    // Running out of time gives up only the wait; the job keeps its place and runs once the gate
    // opens.
    EXPECT_EQ(token->GetState(), WorkOperation::Queued);

    Open(*gate);
    EXPECT_EQ(token->Wait(-1).status, JobResult::Done);
    EXPECT_EQ(Ran(), std::vector<std::string>{"later"});
}

TEST_F(LumiraThreadTest, UnlimitedWaitReturnsOnceTheJobRan)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> token;
    thread_.Post(PostKind::Normal, Delegate(Record("later")), &token);
    // The waiter may start before or after the gate opens, and the result must be the same. The
    // token is captured by value, so it has its own share.
    auto waiter = std::async(std::launch::async, [token] { return token->Wait(-1); });
    Open(*gate);
    EXPECT_EQ(waiter.get().status, JobResult::Done);
}

TEST_F(LumiraThreadTest, WaitOnTheWorkersOwnQueuedJobAnswersTimedOutAtOnce)
{
    JobResult waited;
    std::shared_ptr<IWorkToken> poster;
    thread_.Post(PostKind::Normal, Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) {
                     std::shared_ptr<IWorkToken> queued;
                     thread_.Post(PostKind::Normal, Delegate(Record("queued")), &queued);
                     // The worker waits here for a job that cannot start until this one returns,
                     // so the wait has to answer TimedOut instead of blocking.
                     waited = queued->Wait(2000);
                 })),
                 &poster);
    poster->Wait(-1);
    EXPECT_EQ(waited.status, JobResult::TimedOut);
}

TEST_F(LumiraThreadTest, AJobCancelledWhileQueuedNeverRunsAndItsWaitReturnsAtOnce)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> token;
    thread_.Post(PostKind::Normal, Delegate(Record("cancelled")), &token);
    EXPECT_EQ(token->Cancel(), WorkOperation::Queued);
    // The gate is still closed, so this unlimited wait returns without any help from the worker.
    EXPECT_EQ(token->Wait(-1).status, JobResult::None);
    Open(*gate);
    // Ends the worker first, so that the empty list below is final.
    thread_.Stop(LumiraThread::StopWaitMs);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(LumiraThreadTest, JobsRunInASingleThreadedApartment)
{
    // An apartment belongs to a thread, so the job has to ask on the worker. The optional stays
    // empty if the job never ran.
    std::optional<Platform::ComApartment> apartment;
    thread_.Execute(Delegate(std::make_shared<ActionJob>(
        [&](auto&, auto&, auto*) { apartment = Platform::CurrentComApartment(); })));
    EXPECT_EQ(apartment, Platform::ComApartment::SingleThreaded);
}

TEST_F(LumiraThreadTest, ClearJobsCancelsEverythingQueued)
{
    auto gate = Block();
    std::shared_ptr<IWorkToken> normal;
    std::shared_ptr<IWorkToken> priority;
    thread_.Post(PostKind::Normal, Delegate(Record("normal")), &normal);
    thread_.Post(PostKind::Priority, Delegate(Record("priority")), &priority);
    // Both kinds of queued job are cancelled while the blocking job is still running.
    thread_.ClearJobs();
    EXPECT_EQ(normal->GetState(), WorkOperation::Cancelled);
    EXPECT_EQ(priority->GetState(), WorkOperation::Cancelled);
    Open(*gate);
    thread_.Stop(LumiraThread::StopWaitMs);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(LumiraThreadTest, StartOnARunningWorkerKeepsTheSameThread)
{
    std::thread::id first;
    std::thread::id second;
    thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) { first = std::this_thread::get_id(); })));
    // Must do nothing on a running worker: a second thread would show up as a different id.
    thread_.Start();
    thread_.Execute(Delegate(std::make_shared<ActionJob>([&](auto&, auto&, auto*) { second = std::this_thread::get_id(); })));
    EXPECT_EQ(first, second);
}

TEST_F(LumiraThreadTest, StopThatTimesOutRefusesPostsAndLogs)
{
    std::shared_ptr<IWorkToken> blocker;
    auto gate = Block(&blocker);
    SetDebugLogLevel(ErrorLogLevel);
    // Has to exist before the stop, or the logged line would be missed.
    Platform::DebugCapture capture;
    TestClock().SetAutoAdvance(true);
    // The worker is held by the gate, so the 2000 ms can only run out, and the clock supplies
    // them.
    thread_.Stop(2000);
    TestClock().SetAutoAdvance(false);

    EXPECT_FALSE(thread_.IsRunning());
    std::shared_ptr<IWorkToken> refused;
    thread_.Post(PostKind::Normal, Delegate(Record("refused")), &refused);
    // A refused post leaves the token null, which is how the caller can tell.
    EXPECT_EQ(refused, nullptr);
    auto lines = capture.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "[LumiraThread::Stop] the worker did not stop within 2000 ms; left to end on its own."),
              lines.end());

    // The left worker finishes its job and then ends at the stop marker.
    Open(*gate);
    EXPECT_EQ(blocker->Wait(-1).status, JobResult::Done);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(LumiraThreadTest, StopThatTimesOutCancelsTheWorkStillQueued)
{
    std::shared_ptr<IWorkToken> blocker;
    auto gate = Block(&blocker);
    std::shared_ptr<IWorkToken> queued;
    thread_.Post(PostKind::Priority, Delegate(Record("queued")), &queued);
    TestClock().SetAutoAdvance(true);
    thread_.Stop(2000);
    TestClock().SetAutoAdvance(false);

    // The owner may be gone by now: nothing it queued runs on the left worker.
    EXPECT_EQ(queued->GetState(), WorkOperation::Cancelled);
    Open(*gate);
    EXPECT_EQ(blocker->Wait(-1).status, JobResult::Done);
    // An unlimited wait on the cancelled job still returns, with None.
    EXPECT_EQ(queued->Wait(-1).status, JobResult::None);
    EXPECT_TRUE(Ran().empty());
}

TEST_F(LumiraThreadTest, StopWithoutWaitReturnsAtOnce)
{
    std::shared_ptr<IWorkToken> blocker;
    auto gate = Block(&blocker);
    const auto before = TestClock().TickCount64();
    thread_.Stop(0);
    // The same tick count before and after shows that a wait of 0 uses no clock time, even with
    // the worker still in a job.
    EXPECT_EQ(TestClock().TickCount64(), before);
    EXPECT_FALSE(thread_.IsRunning());
    Open(*gate);
    EXPECT_EQ(blocker->Wait(-1).status, JobResult::Done);
}

TEST_F(LumiraThreadTest, StopAndDeleteClearsTheHolder)
{
    // Covers both forms, a raw pointer and a unique_ptr. Each is passed by reference and has to be
    // null afterwards.
    ILumiraThread* holder = new LumiraThread();
    holder->Start();
    LumiraThread::StopAndDelete(holder);
    EXPECT_EQ(holder, nullptr);

    auto owned = std::make_unique<LumiraThread>();
    owned->Start();
    LumiraThread::StopAndDelete(owned);
    EXPECT_EQ(owned, nullptr);
}

// Numbers run from 1 to 65537 and then start at 1 again, so 0 is not handed out at the wrap.
TEST(WorkerState, SequenceNumbersWrapAfter65537)
{
    WorkerState state;
    std::uint32_t last = 0;
    for (int i = 0; i < 65537; ++i) {
        last = state.NextSequenceNumber();
    }
    EXPECT_EQ(last, 65537u);
    EXPECT_EQ(state.NextSequenceNumber(), 1u);
}

} // namespace
} // namespace Lumira
