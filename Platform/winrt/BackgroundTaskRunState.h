// One run of an entry object inside the task host: the object, the instance
// handed to its Run, the deferrals taken and how the run ended.
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/core/Guid.h"
#include "Platform/winrt/BackgroundTaskInstance.h"
#include "Platform/winrt/BackgroundTasksDetail.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Platform::Background::Detail {

class RunInstance;

// One run: the entry object, its deferrals and how it ended.
class RunState : public std::enable_shared_from_this<RunState> {
public:
    // `onCompleted` runs once, on the completing thread, after the waiters were woken.
    RunState(std::string entryPoint, std::string taskId, std::string taskName, std::function<void()> onCompleted)
        : entryPoint(std::move(entryPoint)), taskId(std::move(taskId)), taskName(std::move(taskName)),
          onCompleted_(std::move(onCompleted))
    {
    }

    void DeferralTaken()
    {
        std::lock_guard lock(mutex_);
        ++openDeferrals_;
    }
    // Two deferrals taken and Run returned: the first Complete brings the count from 2 to 1 and
    // the run goes on, the second brings it to 0 and FinishIfDone ends it on that thread.
    void DeferralCompleted()
    {
        std::unique_lock lock(mutex_);
        // A failure in Run zeroes the count while deferrals may still be held; their later
        // Complete must not take it below zero.
        if (openDeferrals_ > 0) {
            --openDeferrals_;
        }
        FinishIfDone(lock);
    }
    // Ends the run at once when no deferral is open; otherwise the last DeferralCompleted does. An
    // empty `failure` means Run returned normally.
    void RunReturned(std::optional<std::string> failure)
    {
        std::unique_lock lock(mutex_);
        runReturned_ = true;
        failure_ = std::move(failure);
        if (failure_) {
            openDeferrals_ = 0; // what escapes Run ends the run, as it ends the process there
        }
        FinishIfDone(lock);
    }

    bool IsCompleted() const
    {
        std::lock_guard lock(mutex_);
        return completed_;
    }
    // The predicate reads completed_ under the same lock FinishIfDone sets it under, so a run that
    // ends just before the wait is not missed. Waiters may go on before the Completed handlers
    // have been called.
    bool WaitForCompletion(Milliseconds timeout) const
    {
        std::unique_lock lock(mutex_);
        return GetClock().WaitFor(lock, completedCv_, timeout, [this] { return completed_; });
    }
    std::optional<std::string> Failure() const
    {
        std::lock_guard lock(mutex_);
        return failure_;
    }
    // True for the first cancel of a run still going on, which is then the one to raise Canceled;
    // false once cancelled or completed.
    bool MarkCanceled()
    {
        std::lock_guard lock(mutex_);
        if (canceled_ || completed_) {
            return false;
        }
        canceled_ = true;
        return true;
    }
    bool WasCanceled() const
    {
        std::lock_guard lock(mutex_);
        return canceled_;
    }
    // Has to come before the run can complete: FinishIfDone takes the object out just once, and
    // one kept later would stay until this state goes.
    void Keep(std::shared_ptr<IBackgroundTask> object)
    {
        std::lock_guard lock(mutex_);
        object_ = std::move(object);
    }

    const std::string entryPoint;
    const std::string taskId;
    const std::string taskName;
    // Strong in this direction, while RunInstance points back weakly; two strong pointers would
    // keep both alive for good.
    std::shared_ptr<RunInstance> instance;
    std::shared_ptr<BackgroundTriggerDetails> details;

private:
    // Expects mutex_ held through `lock`. Returns with it still held while the run goes on, and
    // released when this call ended the run.
    void FinishIfDone(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    mutable std::condition_variable completedCv_;
    std::function<void()> onCompleted_;
    std::shared_ptr<IBackgroundTask> object_;
    int openDeferrals_ = 0;
    bool runReturned_ = false;
    bool completed_ = false;
    bool canceled_ = false;
    std::optional<std::string> failure_;
};

// Keeps its own copies of the ids and details, so an entry object that holds on to it can still
// read them after the RunState has gone.
class RunInstance final : public IBackgroundTaskInstance, public std::enable_shared_from_this<RunInstance> {
public:
    RunInstance(std::weak_ptr<RunState> run, std::shared_ptr<BackgroundTriggerDetails> details, std::string taskId,
                std::string taskName)
        : run_(std::move(run)), details_(std::move(details)), taskId_(std::move(taskId)),
          taskName_(std::move(taskName)), instanceId_(FormatGuid(NewGuid()))
    {
    }

    // Counts the deferral before handing it out, so the run cannot end in between. Letting go of
    // it without Complete does not lower the count. Once the RunState has gone, the deferral is
    // still a valid object whose Complete changes nothing.
    std::shared_ptr<BackgroundTaskDeferral> GetDeferral() override
    {
        const auto run = run_.lock();
        if (run) {
            run->DeferralTaken();
        }
        // Weak, so that a deferral kept by the entry object does not keep the run's state, and
        // through it the object itself, alive.
        std::weak_ptr<RunState> weak = run;
        return std::make_shared<BackgroundTaskDeferral>([weak] {
            if (const auto owner = weak.lock()) {
                owner->DeferralCompleted();
            }
        });
    }

    EventToken AddCanceled(BackgroundTaskCanceledHandler handler) override
    {
        return canceled_.Add(std::move(handler));
    }

    std::shared_ptr<BackgroundTriggerDetails> TriggerDetails() const override { return details_; }

    // Stores the value as given, without limiting it to 100. With no task id there is no
    // registration whose handlers could be told.
    void Progress(std::uint32_t percent) override
    {
        progress_ = percent;
        if (!taskId_.empty()) {
            RaiseProgress(taskId_, percent);
        }
    }
    std::uint32_t Progress() const override { return progress_; }
    std::string InstanceId() const override { return instanceId_; }
    std::string TaskId() const override { return taskId_; }
    std::string TaskName() const override { return taskName_; }

    // Needs an instance owned by a shared_ptr, because shared_from_this throws otherwise.
    void RaiseCanceled(BackgroundTaskCancellationReason reason)
    {
        std::shared_ptr<IBackgroundTaskInstance> self = shared_from_this();
        canceled_.Raise(self, reason);
    }

private:
    std::weak_ptr<RunState> run_;
    std::shared_ptr<BackgroundTriggerDetails> details_;
    std::string taskId_;
    std::string taskName_;
    std::string instanceId_;
    std::atomic<std::uint32_t> progress_{0};
    EventSource<std::shared_ptr<IBackgroundTaskInstance>, BackgroundTaskCancellationReason> canceled_;
};

} // namespace Platform::Background::Detail
