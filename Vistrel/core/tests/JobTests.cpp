/*
 * Checks what jobs answer when run, when a queued job gives way to the next one, and what happens
 * when the object behind a member job goes away. Most tests call Execute directly with a null
 * token and read the JobResult, whose value WorkResultImpl<T>::Parse hands back only for the
 * matching type. The worker fixture posts to a real LumiraThread instead, using promises to fix
 * the order in which the object goes and the job runs. The last fixture drives a WorkOperation by
 * hand on the test's own thread, so its counters need no locking.
 */
#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/ActionJob_T.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T1.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T2.h"
#include "Vistrel/core/threads/LumiraThread.h"
#include "Vistrel/core/threads/WeakLink.h"
#include "Vistrel/core/threads/WorkOperation.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

namespace Lumira {
namespace {

// A job that is not a LumiraJobBase.
class ForeignJob : public ILumiraJob {
public:
    JobResult Execute(IWorkToken*) override { return {nullptr, JobResult::Done}; }
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob*) const override { return false; }
};

// One row of the rule: the id of the waiting job, what is queued behind it, and whether the
// waiting job may be dropped.
struct SupersessionCase {
    std::uint64_t queuedId;
    std::optional<std::uint64_t> followingId; // none: a foreign job follows
    bool superseded;
};

class SupersessionRule : public ::testing::TestWithParam<SupersessionCase> {};

TEST_P(SupersessionRule, DecidesFromTheQueuedJobsId)
{
    const SupersessionCase& c = GetParam();
    EmptyJob queued(c.queuedId);
    ForeignJob foreign;
    // The 0 only satisfies the constructor when no id is given; the foreign job is then passed
    // instead of this one.
    EmptyJob following(c.followingId.value_or(0));
    // The two job classes are unrelated, so one side is cast to the common interface to give the
    // conditional a single type.
    const ILumiraJob* next = c.followingId ? static_cast<const ILumiraJob*>(&following) : &foreign;
    EXPECT_EQ(queued.IsSameJob(next), c.superseded);
}

// The rows pin the borders of the rule. Id 1 gives way to whatever follows, even a foreign job.
// Ids 0, 5 and 1023 stay although the next id is equal, while 1024 and 4096 give way to an equal
// id. 4096 stays when 4097 or a foreign job follows.
INSTANTIATE_TEST_SUITE_P(Ids, SupersessionRule,
                         ::testing::Values(SupersessionCase{1, 0, true}, SupersessionCase{1, std::nullopt, true},
                                           SupersessionCase{0, 0, false}, SupersessionCase{5, 5, false},
                                           SupersessionCase{1023, 1023, false}, SupersessionCase{1024, 1024, true},
                                           SupersessionCase{4096, 4096, true}, SupersessionCase{4096, 4097, false},
                                           SupersessionCase{4096, std::nullopt, false}));

TEST(WorkResult, ReadingTheWrongTypeThrowsTheParseError)
{
    JobResult result;
    MakeJobResult(result, std::make_shared<WorkResultImpl<bool>>(true));
    try {
        // The value is stored as bool, so asking for int has to throw. FAIL leaves the test at
        // once, which keeps a missing exception from passing unnoticed.
        WorkResultImpl<int>::Parse(result);
        FAIL() << "no exception";
    } catch (const WorkResultParseException& error) {
        EXPECT_STREQ(error.what(),
                     "WorkResult::parse() failed. Only correct WorkResultImpl<T> type could be parsed.");
    }
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(result));
    // A result without a value throws as well, so callers cannot mistake "nothing stored" for a
    // stored false.
    EXPECT_THROW(WorkResultImpl<bool>::Parse(JobResult{}), WorkResultParseException);
}

TEST(Delegate, WithoutJobAnswersNothingRun)
{
    JobResult result = Delegate().Invoke(nullptr);
    EXPECT_EQ(result.status, JobResult::None);
    EXPECT_EQ(result.value, nullptr);
}

class Target {
public:
    void Touch() { ++touched; }
    void Keep(std::string text) { kept = text; }
    int Sum(int a, int b) { return a + b; }
    int touched = 0;
    std::string kept;
};

using TouchJob = MemberFuncJob<Target>;
using KeepJob = MemberFuncJob_T1<Target, void, std::string>;
using SumJob = MemberFuncJob_T_T2<Target, int, int, int>;

TEST(Jobs, UnboundFunctionsAndObjectsThatWentAnswerAsTheirKindSays)
{
    EXPECT_EQ(ActionJob_T<bool>(nullptr).Execute(nullptr).status, JobResult::None);
    EXPECT_EQ(ActionJob(nullptr).Execute(nullptr).status, JobResult::None);

    Target target;
    // The link owner is separate from the target, so the link can be cut while the target stays
    // alive and its fields can still be read at the end.
    auto owner = std::make_unique<WeakLinkOwner<Target>>(&target);
    const WeakLink<Target> gone = owner->Link();
    // From here on the copied link outlives its owner and no longer leads to the target.
    owner.reset();
    const struct {
        const char* name;
        std::shared_ptr<ILumiraJob> job;
    } cases[] = {
        {"no object", std::make_shared<TouchJob>(WeakLink<Target>(), &Target::Touch)},
        {"no function", std::make_shared<TouchJob>(gone, nullptr)},
        {"an object that went", std::make_shared<TouchJob>(gone, &Target::Touch)},
        {"with an argument, no object", std::make_shared<KeepJob>(WeakLink<Target>(), &Target::Keep, "text")},
        {"with an argument, an object that went", std::make_shared<KeepJob>(gone, &Target::Keep, "text")},
        {"with an answer, no object", std::make_shared<SumJob>(WeakLink<Target>(), &Target::Sum, 1, 2)},
        {"with an answer, an object that went", std::make_shared<SumJob>(gone, &Target::Sum, 1, 2)},
    };
    for (const auto& c : cases) {
        const JobResult result = c.job->Execute(nullptr);
        // The job's type picks the expectation. The three TouchJob rows report Done with a stored
        // false, while the KeepJob and SumJob rows report None with no value at all.
        if (std::dynamic_pointer_cast<TouchJob>(c.job)) {
            // The member job without arguments still reports done, with "false".
            EXPECT_EQ(result.status, JobResult::Done) << c.name;
            EXPECT_FALSE(WorkResultImpl<bool>::Parse(result)) << c.name;
        } else {
            EXPECT_EQ(result.status, JobResult::None) << c.name;
            EXPECT_EQ(result.value, nullptr) << c.name;
        }
    }
    // The target is still alive here, so untouched fields show that none of the jobs got through
    // to it.
    EXPECT_EQ(target.touched, 0);
    EXPECT_EQ(target.kept, "");
}

TEST(Jobs, BoundFunctionsRunWithTheirStoredArguments)
{
    Target target;
    const WeakLinkOwner<Target> owner(&target);
    JobResult touched = TouchJob(owner.Link(), &Target::Touch).Execute(nullptr);
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(touched));
    EXPECT_EQ(target.touched, 1);

    std::string text = "first";
    KeepJob keep(owner.Link(), &Target::Keep, text);
    // Changed after the job was built but before it runs: the job must deliver its own copy,
    // "first", and not look at the caller's variable.
    text = "changed";
    // Keep returns nothing, so the job answers with a bool that says the call was made.
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(keep.Execute(nullptr)));
    EXPECT_EQ(target.kept, "first");

    // A function with a return value has that value as its answer: 40 and 2 are stored, Sum runs
    // in Execute, and Parse reads 42 as int.
    JobResult sum = SumJob(owner.Link(), &Target::Sum, 40, 2).Execute(nullptr);
    EXPECT_EQ(WorkResultImpl<int>::Parse(sum), 42);

    JobResult answered = ActionJob_T<bool>([](ActionJob_T<bool>&) { return true; }).Execute(nullptr);
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(answered));
}

// An object that hands its jobs its own link, as the plug-ins do. What a call
// sees is kept outside it, so the test reads it after the object has gone.
class LinkedOwner {
public:
    // Written on the worker and read by the test, hence the atomics. The promises can be fulfilled
    // only once, so Block may run once for each Seen.
    struct Seen {
        std::atomic<int> calls{0};
        std::atomic<bool> goneDuringCall{false};
        std::promise<void> entered;
        std::promise<void> release;
        // Set by the test only after the owner's destructor has returned.
        std::atomic<bool> gone{false};
    };

    explicit LinkedOwner(Seen& seen) : seen_(seen) {}

    WeakLink<LinkedOwner> Link() const { return link_.Link(); }
    // Adds the raised count, so one call leaves 1 but two calls would leave 1 + 2 = 3. Raising
    // count_ also makes the call depend on the object still being there.
    void Touch() { seen_.calls += ++count_; }
    // Reports that the call has begun, waits for the test, then uses the object once more and
    // notes whether its destruction had already finished.
    void Block()
    {
        Seen& seen = seen_;
        seen.entered.set_value();
        seen.release.get_future().wait();
        Touch();
        seen.goneDuringCall = seen.gone.load();
    }

private:
    Seen& seen_;
    int count_ = 0;
    // Declared last so that it is destroyed first: the link is cut while seen_ and count_, which a
    // running call still uses, exist.
    WeakLinkOwner<LinkedOwner> link_{this};
};

class MemberJobOnAWorkerTest : public Platform::Testing::PlatformTest {
protected:
    void SetUp() override { worker_.Start(); }
    // Stops the worker before the fixture's members are destroyed, since jobs write to seen_.
    void TearDown() override { worker_.Stop(LumiraThread::StopWaitMs); }

    std::shared_ptr<IWorkToken> Post(const std::shared_ptr<ILumiraJob>& job)
    {
        std::shared_ptr<IWorkToken> token;
        worker_.Post(PostKind::Normal, Delegate(job), &token);
        return token;
    }

    LumiraThread worker_;
    LinkedOwner::Seen seen_;
};

TEST_F(MemberJobOnAWorkerTest, AJobQueuedWhenItsObjectGoesFindsItGone)
{
    std::promise<void> started;
    std::promise<void> release;
    // Keeps the worker busy so that the next job is still queued when its object goes. The
    // captured locals stay valid because the test later waits for the job queued behind this one.
    auto busy = Post(std::make_shared<ActionJob>([&](ActionJob&, JobResult&, IWorkToken*) {
        started.set_value();
        release.get_future().wait();
    }));
    started.get_future().wait();
    auto owner = std::make_unique<LinkedOwner>(seen_);
    auto queued = Post(std::make_shared<MemberFuncJob<LinkedOwner>>(owner->Link(), &LinkedOwner::Touch));
    // Must come after the post and before the release; otherwise the job could run while its
    // object still exists.
    owner.reset();
    release.set_value();
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(queued->Wait(-1)));
    EXPECT_EQ(seen_.calls.load(), 0);
}

TEST_F(MemberJobOnAWorkerTest, AnObjectGoingWhileItsJobRunsWaitsForTheCallToEnd)
{
    auto owner = std::make_unique<LinkedOwner>(seen_);
    // A second link to the same object, used only to notice when the owner has begun to go.
    const WeakLink<LinkedOwner> probe = owner->Link();
    auto running = Post(std::make_shared<MemberFuncJob<LinkedOwner>>(owner->Link(), &LinkedOwner::Block));
    seen_.entered.get_future().wait();
    // The owner is destroyed on a thread of its own because that is expected to block until the
    // call ends. On the test's thread it would never reach the release below.
    std::thread goer([&] {
        owner.reset();
        seen_.gone = true;
    });
    while (probe.Hold()) {
        std::this_thread::yield(); // until the owner's end has begun its cut
    }
    // An end that did not wait would be over by now.
    for (int i = 0; i < 1000 && !seen_.gone.load(); ++i) {
        std::this_thread::yield();
    }
    EXPECT_FALSE(seen_.gone.load());
    // Has to come before the join: the other thread waits for the call, and the call waits for
    // this.
    seen_.release.set_value();
    goer.join();
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(running->Wait(-1)));
    EXPECT_EQ(seen_.calls.load(), 1);
    // The call read this as its last step, so false means the object outlived the whole call.
    EXPECT_FALSE(seen_.goneDuringCall.load());
}

class CountingJob : public LumiraJobBase {
public:
    JobResult Execute(IWorkToken*) override
    {
        ++executed;
        JobResult result;
        MakeJobResult(result, std::make_shared<WorkResultImpl<int>>(7));
        return result;
    }
    void Cancel() override { ++cancelled; }
    int executed = 0;
    int cancelled = 0;
};

class WorkOperationTest : public Platform::Testing::PlatformTest {
protected:
    std::shared_ptr<DoneSignal> done_ = std::make_shared<DoneSignal>();
    std::shared_ptr<CountingJob> job_ = std::make_shared<CountingJob>();
};

TEST_F(WorkOperationTest, RunStoresTheResultAndCancelAfterwardsKeepsItDone)
{
    WorkOperation operation(nullptr, 1, Delegate(job_), done_, false);
    JobResult result = operation.Run();
    EXPECT_EQ(WorkResultImpl<int>::Parse(result), 7);
    // One run leaves the progress at 100 and completes the shared signal exactly once.
    EXPECT_EQ(operation.GetProgress(), 100);
    EXPECT_EQ(done_->Completions(), 1u);

    // Cancel answers with the state it found. After the run that is Done, and the stored 7 stays
    // readable.
    EXPECT_EQ(operation.Cancel(), WorkOperation::Done);
    EXPECT_EQ(operation.GetState(), WorkOperation::Done);
    EXPECT_EQ(WorkResultImpl<int>::Parse(operation.GetResult()), 7);
}

TEST_F(WorkOperationTest, CancelledBeforeRunningCallsTheJobsCancelInstead)
{
    WorkOperation operation(nullptr, 1, Delegate(job_), done_, false);
    // The answer is Queued, the state before the cancel. The job's own Cancel is called later,
    // when Run finds the operation cancelled.
    EXPECT_EQ(operation.Cancel(), WorkOperation::Queued);
    JobResult result = operation.Run();
    EXPECT_EQ(job_->executed, 0);
    EXPECT_EQ(job_->cancelled, 1);
    EXPECT_EQ(result.status, JobResult::None);
    EXPECT_EQ(operation.GetState(), WorkOperation::Cancelled);
    // A cancelled run still completes the signal.
    EXPECT_EQ(done_->Completions(), 1u);
}

TEST_F(WorkOperationTest, WaitWithoutOwnerAnswersAtOnce)
{
    WorkOperation operation(nullptr, 1, Delegate(job_), done_, false);
    // The wait has no limit, yet with no owner it returns None without running the job.
    EXPECT_EQ(operation.Wait(-1).status, JobResult::None);
    EXPECT_EQ(job_->executed, 0);
}

} // namespace
} // namespace Lumira
