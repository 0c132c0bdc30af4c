#include "Vistrel/core/jobs/ActionJob.h"
#include "Vistrel/core/jobs/ActionJob_T.h"
#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/jobs/EmptyJob.h"
#include "Vistrel/core/jobs/LumiraJobBase.h"
#include "Vistrel/core/jobs/MemberFuncJob.h"
#include "Vistrel/core/jobs/MemberFuncJob_T1.h"
#include "Vistrel/core/jobs/MemberFuncJob_T_T2.h"
#include "Vistrel/core/threads/WorkOperation.h"
#include "Vistrel/core/jobs/WorkResultImpl.h"

#include "Platform/testsupport/TempStateRoot.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace Lumira {
namespace {

// A job that is not a LumiraJobBase.
class ForeignJob : public ILumiraJob {
public:
    JobResult Execute(IWorkToken*) override { return {nullptr, JobResult::Done}; }
    void Cancel() override {}
    bool IsSameJob(const ILumiraJob*) const override { return false; }
};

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
    EmptyJob following(c.followingId.value_or(0));
    const ILumiraJob* next = c.followingId ? static_cast<const ILumiraJob*>(&following) : &foreign;
    EXPECT_EQ(queued.IsSameJob(next), c.superseded);
}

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
        WorkResultImpl<int>::Parse(result);
        FAIL() << "no exception";
    } catch (const WorkResultParseException& error) {
        EXPECT_STREQ(error.what(),
                     "WorkResult::parse() failed. Only correct WorkResultImpl<T> type could be parsed.");
    }
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(result));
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

TEST(Jobs, UnboundFunctionsAnswerAsTheirKindSays)
{
    EXPECT_EQ(ActionJob_T<bool>(nullptr).Execute(nullptr).status, JobResult::None);
    EXPECT_EQ(ActionJob(nullptr).Execute(nullptr).status, JobResult::None);
    EXPECT_EQ((MemberFuncJob_T_T2<Target, int, int, int>(nullptr, &Target::Sum, 1, 2).Execute(nullptr).status),
              JobResult::None);

    // The member job without a function still reports done, with "false".
    JobResult unbound = MemberFuncJob<Target>(nullptr, nullptr).Execute(nullptr);
    EXPECT_EQ(unbound.status, JobResult::Done);
    EXPECT_FALSE(WorkResultImpl<bool>::Parse(unbound));
}

TEST(Jobs, BoundFunctionsRunWithTheirStoredArguments)
{
    Target target;
    JobResult touched = MemberFuncJob<Target>(&target, &Target::Touch).Execute(nullptr);
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(touched));
    EXPECT_EQ(target.touched, 1);

    std::string text = "first";
    MemberFuncJob_T1<Target, void, std::string> keep(&target, &Target::Keep, text);
    text = "changed";
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(keep.Execute(nullptr)));
    EXPECT_EQ(target.kept, "first");

    JobResult sum = MemberFuncJob_T_T2<Target, int, int, int>(&target, &Target::Sum, 40, 2).Execute(nullptr);
    EXPECT_EQ(WorkResultImpl<int>::Parse(sum), 42);

    JobResult answered = ActionJob_T<bool>([](ActionJob_T<bool>&) { return true; }).Execute(nullptr);
    EXPECT_TRUE(WorkResultImpl<bool>::Parse(answered));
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
    EXPECT_EQ(operation.GetProgress(), 100);
    EXPECT_EQ(done_->Completions(), 1u);

    EXPECT_EQ(operation.Cancel(), WorkOperation::Done);
    EXPECT_EQ(operation.GetState(), WorkOperation::Done);
    EXPECT_EQ(WorkResultImpl<int>::Parse(operation.GetResult()), 7);
}

TEST_F(WorkOperationTest, CancelledBeforeRunningCallsTheJobsCancelInstead)
{
    WorkOperation operation(nullptr, 1, Delegate(job_), done_, false);
    EXPECT_EQ(operation.Cancel(), WorkOperation::Queued);
    JobResult result = operation.Run();
    EXPECT_EQ(job_->executed, 0);
    EXPECT_EQ(job_->cancelled, 1);
    EXPECT_EQ(result.status, JobResult::None);
    EXPECT_EQ(operation.GetState(), WorkOperation::Cancelled);
    EXPECT_EQ(done_->Completions(), 1u);
}

TEST_F(WorkOperationTest, WaitWithoutOwnerAnswersAtOnce)
{
    WorkOperation operation(nullptr, 1, Delegate(job_), done_, false);
    EXPECT_EQ(operation.Wait(-1).status, JobResult::None);
    EXPECT_EQ(job_->executed, 0);
}

} // namespace
} // namespace Lumira
