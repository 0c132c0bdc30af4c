/*
 * Ends a run exactly once and gives its callers their view of it. Run returning and a deferral
 * completing both lead to FinishIfDone with the state's lock held; the call that finds nothing
 * outstanding wakes the waiters, closes an app-service connection, raises Completed and lets the
 * entry object go. BackgroundTaskRun forwards to the shared RunState.
 */
#include "Platform/winrt/BackgroundTaskRunState.h"

#include "Platform/async/ThreadPool.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/BackgroundTaskHost.h"

namespace Platform::Background {

namespace Detail {

void RunState::FinishIfDone(std::unique_lock<std::mutex>& lock)
{
    if (completed_ || !runReturned_ || openDeferrals_ > 0) {
        return;
    }
    // Set under the lock, so of two threads finishing together just one gets past the check above.
    completed_ = true;
    auto object = std::move(object_);
    // The mutex is not recursive, and code called below may ask this run for its state, so it must
    // be free by then.
    lock.unlock();
    completedCv_.notify_all();
    // The system closes a finished app-service run's connection.
    if (const auto appService = std::dynamic_pointer_cast<AppServiceTriggerDetails>(details)) {
        if (appService->AppServiceConnection()) {
            appService->AppServiceConnection()->Close();
        }
    }
    if (!taskId.empty()) {
        RaiseCompleted(taskId);
    }
    if (onCompleted_) {
        onCompleted_();
    }
    // Completion may come from inside the object's own code: let it go elsewhere.
    if (object) {
        ThreadPool::Instance().Post([object = std::move(object)]() mutable { object.reset(); });
    }
}

} // namespace Detail

const std::string& BackgroundTaskRun::EntryPoint() const { return state_->entryPoint; }
const std::string& BackgroundTaskRun::TaskId() const { return state_->taskId; }
const std::string& BackgroundTaskRun::TaskName() const { return state_->taskName; }
std::shared_ptr<IBackgroundTaskInstance> BackgroundTaskRun::Instance() const { return state_->instance; }
bool BackgroundTaskRun::IsCompleted() const { return state_->IsCompleted(); }
bool BackgroundTaskRun::WaitForCompletion(Milliseconds timeout) const { return state_->WaitForCompletion(timeout); }
bool BackgroundTaskRun::WasCanceled() const { return state_->WasCanceled(); }
std::optional<std::string> BackgroundTaskRun::Failure() const { return state_->Failure(); }

void BackgroundTaskRun::Cancel(BackgroundTaskCancellationReason reason)
{
    // MarkCanceled has released the lock before the handlers run, so one of them may complete the
    // last deferral and finish the run here.
    if (state_->MarkCanceled()) {
        state_->instance->RaiseCanceled(reason);
    }
}

} // namespace Platform::Background
