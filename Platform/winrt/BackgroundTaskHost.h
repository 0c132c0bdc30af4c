// The system's side of the package's background tasks: it fires the triggers
// of the registrations in tasks.json, makes a fresh entry object for each run
// from the factory registered for its entry-point text, and runs it until its
// deferrals are completed. It also serves the package's app services, one run
// per connection with the connection as the trigger details.
//
// One host at a time is the process's host: ApplicationTrigger.RequestAsync
// starts its runs there (on a worker, as the system would in the background
// process), and Unregister(true) cancels the registration's runs there. A
// process without a host queues its requests for the background process's
// host (ServeApplicationTriggerRequests).
//
// Runs started by the calling thread (Run, Fire*, RunDueTimeTriggers) call the
// entry object's Run on that thread and return when Run has returned; a run
// whose deferral is still held goes on and is waited for with
// BackgroundTaskRun::WaitForCompletion.
//
// Conditions: a registration with SystemConditionType::UserPresent that fires
// while the user is away starts once the user is present again; with
// CancelOnConditionLoss its runs are cancelled when the user leaves.
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/winrt/BackgroundTaskInstance.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Platform {
class AppServiceConnection;
}

namespace Platform::Background {

namespace Detail {
class HostCore;
class RunState;
} // namespace Detail

// One run of an entry object, as the host sees it.
class BackgroundTaskRun {
public:
    explicit BackgroundTaskRun(std::shared_ptr<Detail::RunState> state) : state_(std::move(state)) {}

    const std::string& EntryPoint() const;
    // Empty for a run started by entry point alone.
    const std::string& TaskId() const;
    const std::string& TaskName() const;
    std::shared_ptr<IBackgroundTaskInstance> Instance() const;

    // Run has returned and every deferral taken was completed.
    bool IsCompleted() const;
    // Waits on the process clock; true once completed.
    [[nodiscard]] bool WaitForCompletion(Milliseconds timeout) const;
    // Raises Canceled once (later calls do nothing); the run still ends only
    // when its deferrals are completed.
    void Cancel(BackgroundTaskCancellationReason reason = BackgroundTaskCancellationReason::Abort);
    bool WasCanceled() const;
    // What escaped the entry object's Run, if anything (the run then ended).
    std::optional<std::string> Failure() const;

private:
    std::shared_ptr<Detail::RunState> state_;
};

using BackgroundTaskRuns = std::vector<std::shared_ptr<BackgroundTaskRun>>;
using BackgroundTaskFactory = std::function<std::shared_ptr<IBackgroundTask>()>;

class BackgroundTaskHost {
public:
    // Becomes the process's host, replacing any other until it ends.
    BackgroundTaskHost();
    // Stops serving and the time-trigger thread, and cancels the runs still
    // going on (Terminating), as the end of the background process does; their
    // entry objects go once the host and every BackgroundTaskRun of theirs have.
    ~BackgroundTaskHost();
    BackgroundTaskHost(const BackgroundTaskHost&) = delete;
    BackgroundTaskHost& operator=(const BackgroundTaskHost&) = delete;

    // The class for an entry-point text, e.g. "Norvik.AmporaBackgroundTask.ICSService".
    void RegisterEntryPoint(std::string entryPoint, BackgroundTaskFactory factory);
    bool HasEntryPoint(std::string_view entryPoint) const;

    // Runs a fresh object of the entry point, outside any registration.
    // nullptr when no factory is registered for it (logged on the debug output).
    std::shared_ptr<BackgroundTaskRun> Run(const std::string& entryPoint,
                                           std::shared_ptr<BackgroundTriggerDetails> details = nullptr);

    // Runs a registration now, as its trigger firing would: nullptr when its
    // conditions do not hold (it then starts when they do) or its entry point
    // has no factory.
    std::shared_ptr<BackgroundTaskRun> Fire(const BackgroundTaskRegistration& registration,
                                            std::shared_ptr<BackgroundTriggerDetails> details = nullptr);
    // Every registration with this name (exact), or with this task id.
    BackgroundTaskRuns FireTask(std::string_view nameOrTaskId);
    // Every registration of a system trigger of that type.
    BackgroundTaskRuns FireSystemTrigger(SystemTriggerType type);
    // Every registration of that application trigger (its id).
    BackgroundTaskRuns FireApplicationTrigger(std::string_view triggerId);

    // Time triggers: a registration is due its FreshnessTime minutes after it
    // was registered, and a repeating one again that long after each firing;
    // a one-shot one fires once. Fires each due registration once, however
    // many periods went by.
    BackgroundTaskRuns RunDueTimeTriggers();
    // When the next time trigger is due (UTC), if any.
    std::optional<SystemTime> NextTimeTriggerDue() const;
    // A thread that runs due time triggers as the process clock reaches them
    // (for a long-running background process); ended by the destructor.
    void StartTimeTriggerThread();

    // The user-presence condition; present at start. Becoming present starts
    // the runs waiting for it and fires SystemTriggerType::UserPresent;
    // leaving cancels the runs that asked to be cancelled on condition loss.
    void SetUserPresent(bool present);
    bool UserPresent() const;

    // Serves <root>/appservices/<own family>/<serviceName>: each connection a
    // caller opens starts one run of `entryPoint` (on the accepting thread)
    // with AppServiceTriggerDetails. False when it cannot serve the name.
    [[nodiscard]] bool ServeAppService(std::string serviceName, std::string entryPoint);
    // The same without sockets: a connection from `callerFamily`; the run is
    // started before this returns. The second member is the calling end;
    // nullptr run when the entry point has no factory.
    std::pair<std::shared_ptr<BackgroundTaskRun>, std::shared_ptr<AppServiceConnection>>
    ConnectAppService(std::string serviceName, std::string entryPoint, std::string callerFamily);

    // Starts the application-trigger requests other processes queued (those
    // queued before, then each as it arrives), on a thread of the host's own;
    // `onStarted` gets each request's runs there. False when the queue cannot
    // be watched.
    [[nodiscard]] bool ServeApplicationTriggerRequests(std::function<void(const BackgroundTaskRuns&)> onStarted = {});

    // Cancels every run of that registration.
    void Cancel(std::string_view taskId,
                BackgroundTaskCancellationReason reason = BackgroundTaskCancellationReason::Abort);

    // Every run started, oldest first.
    BackgroundTaskRuns Runs() const;
    // Waits on the process clock until every run started (and every start an
    // application trigger asked for) has completed.
    [[nodiscard]] bool WaitForAllRuns(Milliseconds timeout) const;
    // The same, once at least `started` runs have been started in all (by
    // the time-trigger thread or the app services' accepting threads too).
    [[nodiscard]] bool WaitForRuns(std::size_t started, Milliseconds timeout) const;

private:
    std::shared_ptr<Detail::HostCore> core_;
};

} // namespace Platform::Background
