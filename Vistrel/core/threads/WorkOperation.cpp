/*
 * Carries one posted job from queue to result through an atomic state: Queued, Running, then Done
 * or Cancelled. The serving thread calls Run, while callers elsewhere use Wait and Cancel. The
 * done signal is shared by the thread's operations, so a woken waiter has to recheck its own
 * state.
 */
#include "Vistrel/core/threads/WorkOperation.h"

namespace Lumira {

namespace {

bool IsPending(std::int32_t state) { return state == WorkOperation::Queued || state == WorkOperation::Running; }

} // namespace

WorkOperation::WorkOperation(ILumiraThread* owner, std::uint32_t sequence, Delegate job,
                             std::shared_ptr<DoneSignal> done, bool quitMarker)
    : sequence_(sequence), job_(std::move(job)), owner_(owner), done_(std::move(done)), quitMarker_(quitMarker)
{
}

JobResult WorkOperation::Wait(std::int32_t timeoutMs)
{
    if (sequence_ == 0 || owner_ == nullptr || !done_) {
        return GetResult();
    }
    if (IsPending(state_.load()) && done_->IsServingThread()) {
        return {nullptr, JobResult::TimedOut};
    }
    // Read before the state is tested, so a completion landing between the two still counts as
    // new.
    std::uint64_t seen = done_->Completions();
    while (IsPending(state_.load())) {
        if (done_->WaitForCompletion(seen, Platform::Milliseconds(WaitStretchMs))) {
            continue;
        }
        // Cancel sets no signal, so a cancelled operation that never ran is noticed here.
        if (state_.load() == Cancelled) {
            return {nullptr, JobResult::Cancelled};
        }
        if (timeoutMs != -1) {
            return {nullptr, JobResult::TimedOut};
        }
    }
    return GetResult();
}

std::int32_t WorkOperation::Cancel()
{
    std::int32_t previous = state_.exchange(Cancelled);
    if (previous == Done) {
        state_.store(Done);
    }
    return previous;
}

JobResult WorkOperation::GetResult() const
{
    std::lock_guard lock(resultMutex_);
    return result_;
}

bool WorkOperation::IsSameJob(const WorkOperation& other) const
{
    const auto& job = job_.GetJob();
    return job != nullptr && job->IsSameJob(other.job_.GetJob().get());
}

JobResult WorkOperation::Run()
{
    std::int32_t expected = Queued;
    if (state_.compare_exchange_strong(expected, Running)) {
        JobResult produced = job_.Invoke(this);
        {
            // The result goes in before Done is published, so whoever sees Done reads the finished
            // result.
            std::lock_guard lock(resultMutex_);
            result_ = std::move(produced);
        }
        // The exchange fails when Cancel came in during the job, which leaves Cancelled standing.
        expected = Running;
        state_.compare_exchange_strong(expected, Done);
        progress_.store(100);
    } else if (expected == Cancelled && job_.GetJob()) {
        job_.GetJob()->Cancel();
    }
    if (done_) {
        done_->Set();
    }
    return GetResult();
}

} // namespace Lumira
