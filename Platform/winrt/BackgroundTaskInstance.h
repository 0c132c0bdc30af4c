// What a background task's entry class sees of its run
// (Windows.ApplicationModel.Background): the instance handed to Run, its
// deferral, the Canceled event and the trigger details.
//
// An entry class implements IBackgroundTask; the task host makes a fresh
// object for every run, calls Run once, and keeps the object alive until the
// run ends: when Run has returned and every deferral taken has been
// completed. Code that goes on after Complete must not rely on the object.
#pragma once

#include "Platform/core/EventSource.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace Platform {
class AppServiceConnection;
}

namespace Platform::Background {

enum class BackgroundTaskCancellationReason : std::int32_t {
    Abort = 0,
    Terminating = 1,
    LoggingOff = 2,
    ServicingUpdate = 3,
    IdleTask = 4,
    Uninstall = 5,
    ConditionLoss = 6,
    SystemPolicy = 7,
    ExecutionTimeExceeded = 9,
    ResourceRevocation = 10,
    EnergySaver = 11,
};

// Keeps the run alive until completed. Complete is idempotent and may be
// called from any thread.
class BackgroundTaskDeferral {
public:
    explicit BackgroundTaskDeferral(std::function<void()> onComplete) : onComplete_(std::move(onComplete)) {}
    void Complete()
    {
        if (!completed_.exchange(true) && onComplete_) {
            onComplete_();
        }
    }
    bool IsCompleted() const { return completed_; }

private:
    std::function<void()> onComplete_;
    std::atomic<bool> completed_{false};
};

// Base of every trigger's details; a run without details has none.
class BackgroundTriggerDetails {
public:
    virtual ~BackgroundTriggerDetails() = default;
};

// The details of a run started by a caller opening one of the package's app
// services: the serving end of that connection.
class AppServiceTriggerDetails final : public BackgroundTriggerDetails {
public:
    AppServiceTriggerDetails(std::string name, std::string callerPackageFamilyName,
                             std::shared_ptr<Platform::AppServiceConnection> connection)
        : name_(std::move(name)), caller_(std::move(callerPackageFamilyName)), connection_(std::move(connection))
    {
    }
    const std::string& Name() const { return name_; }
    // The family the caller's package announced when it opened the service.
    const std::string& CallerPackageFamilyName() const { return caller_; }
    const std::shared_ptr<Platform::AppServiceConnection>& AppServiceConnection() const { return connection_; }

private:
    std::string name_;
    std::string caller_;
    std::shared_ptr<Platform::AppServiceConnection> connection_;
};

class IBackgroundTaskInstance;
using BackgroundTaskCanceledHandler =
    std::function<void(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)>;

class IBackgroundTaskInstance {
public:
    virtual ~IBackgroundTaskInstance() = default;

    // Each call hands out a new deferral; the run waits for all of them.
    virtual std::shared_ptr<BackgroundTaskDeferral> GetDeferral() = 0;
    // Raised once, on the cancelling thread, when the system cancels the run.
    [[nodiscard]] virtual EventToken AddCanceled(BackgroundTaskCanceledHandler handler) = 0;
    // nullptr when the trigger has none; cast to the trigger's type of details.
    virtual std::shared_ptr<BackgroundTriggerDetails> TriggerDetails() const = 0;
    // Reaches the registration's Progress handlers.
    virtual void Progress(std::uint32_t percent) = 0;
    virtual std::uint32_t Progress() const = 0;
    virtual std::string InstanceId() const = 0;
    // The registration's id and name; empty for a run started by entry point alone.
    virtual std::string TaskId() const = 0;
    virtual std::string TaskName() const = 0;
};

class IBackgroundTask {
public:
    virtual ~IBackgroundTask() = default;
    virtual void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) = 0;
};

} // namespace Platform::Background
