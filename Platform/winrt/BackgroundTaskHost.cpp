/*
 * Runs background tasks in this process and keeps track of their runs. BackgroundTaskHost is a
 * thin front for a shared HostCore. Registered tasks pass through Fire, which checks the
 * user-present condition, and then Start, which makes the task object and runs it on the calling
 * thread; direct runs and app-service connections go to Start at once. A time-trigger thread, a
 * request watcher, the thread pool and an app-service server feed these paths. mutex_ guards the
 * shared state and is released before task code runs.
 */
#include "Platform/winrt/BackgroundTaskHost.h"

#include "Platform/async/ThreadPool.h"
#include "Platform/core/DebugOutput.h"
#include "Platform/core/FailureText.h"
#include "Platform/core/Guid.h"
#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/AppServiceServer.h"
#include "Platform/winrt/ApplicationTriggerRequests.h"
#include "Platform/winrt/BackgroundTaskRunState.h"
#include "Platform/winrt/BackgroundTasksDetail.h"
#include "Platform/winrt/PackageIdentity.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace Platform::Background {

namespace Detail {

namespace {

// Completed runs kept for Runs(); older ones are forgotten in a long-lived host.
constexpr std::size_t kCompletedRunsKept = 256;

// How often the time-trigger thread looks at the registrations when none is
// due (another process may have registered one).
constexpr Milliseconds kTimeTriggerRecheck = std::chrono::minutes(1);

bool HasUserPresentCondition(const BackgroundTaskRegistration& registration)
{
    for (auto condition : registration.Conditions) {
        if (condition == SystemConditionType::UserPresent) {
            return true;
        }
    }
    return false;
}

// Gives the next due time of a time trigger, or nothing for other kinds and for a one-shot that
// has fired. FreshnessTime counts minutes from the last firing, or from the registration when
// there was none: registered at 10:00 with 15 it is due at 10:15, and fired at 10:17 it is next
// due at 10:32, so a late firing moves the later ones.
std::optional<SystemTime> DueAt(const BackgroundTaskRegistration& registration)
{
    const auto& trigger = registration.Trigger;
    if (trigger.Kind != TriggerKind::Time || !trigger.RegisteredAt) {
        return std::nullopt;
    }
    if (trigger.LastFiredAt && trigger.OneShot) {
        return std::nullopt;
    }
    const auto from = trigger.LastFiredAt ? *trigger.LastFiredAt : *trigger.RegisteredAt;
    return from + std::chrono::minutes(trigger.FreshnessTime);
}

} // namespace

class HostCore final : public HostLink, public std::enable_shared_from_this<HostCore> {
public:
    // The time thread uses the raw `this`, and destroying a joinable std::thread ends the process,
    // so the threads are stopped before the members go.
    ~HostCore() override { StopThreads(); }

    void RegisterEntryPoint(std::string entryPoint, BackgroundTaskFactory factory)
    {
        std::lock_guard lock(mutex_);
        factories_[std::move(entryPoint)] = std::move(factory);
    }

    bool HasEntryPoint(std::string_view entryPoint) const
    {
        std::lock_guard lock(mutex_);
        return factories_.find(std::string(entryPoint)) != factories_.end();
    }

    // Runs an entry class on the calling thread until its Run returns. Null means only that no
    // factory is known; a task that throws, or a factory that makes no object, still gives a run,
    // and the failure is passed to it.
    std::shared_ptr<RunState> Start(const std::string& entryPoint, std::shared_ptr<BackgroundTriggerDetails> details,
                                    const std::string& taskId, const std::string& taskName)
    {
        BackgroundTaskFactory factory;
        {
            std::lock_guard lock(mutex_);
            const auto found = factories_.find(entryPoint);
            if (found != factories_.end()) {
                factory = found->second;
            }
        }
        if (!factory) {
            OutputDebugText("background task host: no entry class for \"" + entryPoint + "\"");
            return nullptr;
        }
        std::weak_ptr<HostCore> weak = weak_from_this();
        auto run = std::make_shared<RunState>(entryPoint, taskId, taskName, [weak] {
            if (const auto core = weak.lock()) {
                core->RunCompleted();
            }
        });
        run->details = details;
        run->instance = std::make_shared<RunInstance>(run, std::move(details), taskId, taskName);
        {
            std::lock_guard lock(mutex_);
            // Recorded before the task runs, so that a cancel or a wait from another thread finds
            // the run while Run is still busy.
            runs_.push_back(run);
            ++runsStarted_;
            PruneLocked();
        }
        allDoneCv_.notify_all();
        std::optional<std::string> failure;
        try {
            auto object = factory();
            if (!object) {
                throw std::runtime_error("the entry class made no object");
            }
            run->Keep(object);
            object->Run(run->instance);
        } catch (const std::exception& error) {
            failure = error.what();
        } catch (...) {
            failure = "unknown error";
        }
        if (failure) {
            OutputDebugText("background task host: " + entryPoint + " failed: " + *failure);
        }
        run->RunReturned(std::move(failure));
        return run;
    }

    // Starts a registered task unless its user-present condition fails. Then only the task id is
    // noted, once however often the trigger fires, and `details` are dropped; SetUserPresent
    // starts the task later without them. Null therefore means either waiting for the user or no
    // entry class.
    std::shared_ptr<RunState> Fire(const BackgroundTaskRegistration& registration,
                                   std::shared_ptr<BackgroundTriggerDetails> details, bool recordStart)
    {
        if (HasUserPresentCondition(registration) && !UserPresent()) {
            std::lock_guard lock(mutex_);
            waitingForUser_.insert(registration.TaskId);
            return nullptr;
        }
        if (recordStart) {
            RecordStarted(registration.TaskId);
        }
        return Start(registration.EntryPoint, std::move(details), registration.TaskId, registration.Name);
    }

    // Fires the matching registrations one after the other on the calling thread, each task's Run
    // returning before the next begins. The result leaves out tasks that wait for the user or have
    // no entry class.
    template <class Match>
    BackgroundTaskRuns FireMatching(Match match, bool recordStart = true)
    {
        BackgroundTaskRuns runs;
        for (const auto& registration : BackgroundTaskRegistration::AllTasks()) {
            if (match(registration)) {
                if (auto run = Fire(registration, nullptr, recordStart)) {
                    runs.push_back(std::make_shared<BackgroundTaskRun>(run));
                }
            }
        }
        return runs;
    }

    // Fires the time triggers that are due by one reading of the clock. timeMutex_ stays held
    // while the tasks run, so a second caller waits for the whole pass and then reads the
    // registrations afresh.
    BackgroundTaskRuns RunDueTimeTriggers()
    {
        std::lock_guard serial(timeMutex_); // one firing pass at a time
        const auto now = GetClock().UtcNow();
        BackgroundTaskRuns runs;
        for (const auto& registration : BackgroundTaskRegistration::AllTasks()) {
            const auto due = DueAt(registration);
            // The firing is recorded before the start, and a trigger whose record fails is not
            // fired. A task that then has to wait for the user has used up this firing all the
            // same.
            if (!due || *due > now || !RecordTimeTriggerFired(registration.TaskId, now)) {
                continue;
            }
            if (auto run = Fire(registration, nullptr, true)) {
                runs.push_back(std::make_shared<BackgroundTaskRun>(run));
            }
        }
        return runs;
    }

    std::optional<SystemTime> NextTimeTriggerDue() const
    {
        std::optional<SystemTime> next;
        for (const auto& registration : BackgroundTaskRegistration::AllTasks()) {
            const auto due = DueAt(registration);
            if (due && (!next || *due < *next)) {
                next = due;
            }
        }
        return next;
    }

    // Starts the thread once; later calls find it joinable and return. stopping_ is not reset, so
    // a thread started after StopThreads ends at its first check.
    void StartTimeTriggerThread()
    {
        std::lock_guard lock(mutex_);
        if (timeThread_.joinable()) {
            return;
        }
        timeThread_ = std::thread([this] {
            for (;;) {
                const auto next = NextTimeTriggerDue();
                Milliseconds wait = kTimeTriggerRecheck;
                if (next) {
                    const auto left = std::chrono::duration_cast<Milliseconds>(*next - GetClock().UtcNow());
                    // A due time 90 seconds off gives a wait of 60 and then one of 30, because
                    // each round looks at the registrations again; an overdue one gives 0 rather
                    // than a negative wait.
                    wait = std::clamp(left, Milliseconds(0), kTimeTriggerRecheck);
                }
                {
                    // The clock is read in the condition, so an advance past the
                    // due time ends the wait however it lines up with this thread.
                    std::unique_lock lock(mutex_);
                    GetClock().WaitFor(lock, stopCv_, wait, [this, &next] {
                        return stopping_ || (next && GetClock().UtcNow() >= *next);
                    });
                    if (stopping_) {
                        return;
                    }
                }
                RunDueTimeTriggers();
            }
        });
    }

    // Acts only on a change of the user's presence; the flag starts as true, so a first call with
    // true does nothing. On false it cancels running tasks that lose their condition, on true it
    // starts the tasks that waited and then those with a UserPresent system trigger.
    void SetUserPresent(bool present)
    {
        std::set<std::string> waiting;
        std::vector<std::shared_ptr<RunState>> running;
        {
            std::lock_guard lock(mutex_);
            if (userPresent_ == present) {
                return;
            }
            userPresent_ = present;
            if (present) {
                // The swap empties the waiting list in the same locked step that sets the flag, so
                // each noted id is handed out once.
                waiting.swap(waitingForUser_);
            } else {
                running = runs_;
            }
        }
        if (!present) {
            for (const auto& registration : BackgroundTaskRegistration::AllTasks()) {
                if (!registration.CancelOnConditionLoss || !HasUserPresentCondition(registration)) {
                    continue;
                }
                for (const auto& run : running) {
                    if (run->taskId == registration.TaskId) {
                        Cancel(run, BackgroundTaskCancellationReason::ConditionLoss);
                    }
                }
            }
            return;
        }
        // Goes through the current registrations, so a task unregistered while it waited is not
        // started.
        FireMatching([&waiting](const BackgroundTaskRegistration& r) { return waiting.count(r.TaskId) != 0; });
        FireMatching([](const BackgroundTaskRegistration& r) {
            return r.Trigger.Kind == TriggerKind::System && r.Trigger.SystemType == SystemTriggerType::UserPresent;
        });
    }

    bool UserPresent() const
    {
        std::lock_guard lock(mutex_);
        return userPresent_;
    }

    bool ServeAppService(std::string serviceName, std::string entryPoint)
    {
        // The core owns appServices_, which keeps this callback; a strong pointer would hold the
        // core in a cycle.
        std::weak_ptr<HostCore> weak = weak_from_this();
        return appServices_.Serve(serviceName, [weak, serviceName, entryPoint](
                                                   const std::shared_ptr<AppServiceConnection>& connection) {
            const auto core = weak.lock();
            if (!core) {
                return false;
            }
            auto details = std::make_shared<AppServiceTriggerDetails>(serviceName, connection->CallerPackageFamilyName(),
                                                                      connection);
            core->Start(entryPoint, std::move(details), {}, {});
            return true;
        });
    }

    // Starts the watcher of the request queue. Once it serves, a further call returns true and its
    // `onStarted` is ignored. For an id that no task matched, `onStarted` is still called, with an
    // empty list.
    bool ServeApplicationTriggerRequests(std::function<void(const BackgroundTaskRuns&)> onStarted)
    {
        std::lock_guard lock(mutex_);
        if (triggerRequests_) {
            return true;
        }
        std::weak_ptr<HostCore> weak = weak_from_this();
        auto watcher = std::make_unique<ApplicationTriggerRequestWatcher>([weak, onStarted = std::move(onStarted)] {
            for (const auto& triggerId : TakeApplicationTriggerRequests()) {
                const auto core = weak.lock();
                if (!core) {
                    return;
                }
                auto runs = core->FireMatching([&triggerId](const BackgroundTaskRegistration& r) {
                    return r.Trigger.Kind == TriggerKind::Application && r.Trigger.ApplicationTriggerId == triggerId;
                });
                if (onStarted) {
                    onStarted(runs);
                }
            }
        });
        if (!watcher->Start()) {
            return false;
        }
        triggerRequests_ = std::move(watcher);
        return true;
    }

    void Cancel(const std::shared_ptr<RunState>& run, BackgroundTaskCancellationReason reason)
    {
        if (run->MarkCanceled()) {
            run->instance->RaiseCanceled(reason);
        }
    }

    void CancelTask(const std::string& taskId) override
    {
        for (const auto& run : RunsOf(taskId)) {
            Cancel(run, BackgroundTaskCancellationReason::Abort);
        }
    }

    // Posts the start to the thread pool, so the requester does not run the task on its own
    // thread. The strong pointer keeps the core alive until the posted work is done.
    void StartApplicationTrigger(const std::string& triggerId) override
    {
        {
            std::lock_guard lock(mutex_);
            // Counted before the post: a WaitForAllRuns between the request and the start would
            // otherwise see no open run and report that all is done.
            ++pendingStarts_;
        }
        ThreadPool::Instance().Post([core = shared_from_this(), triggerId] {
            core->FireMatching(
                [&triggerId](const BackgroundTaskRegistration& r) {
                    return r.Trigger.Kind == TriggerKind::Application && r.Trigger.ApplicationTriggerId == triggerId;
                },
                false); // the request recorded the start already
            {
                std::lock_guard lock(core->mutex_);
                --core->pendingStarts_;
            }
            core->allDoneCv_.notify_all();
        });
    }

    std::vector<std::shared_ptr<RunState>> RunsOf(std::string_view taskId) const
    {
        std::lock_guard lock(mutex_);
        std::vector<std::shared_ptr<RunState>> found;
        for (const auto& run : runs_) {
            if (run->taskId == taskId) {
                found.push_back(run);
            }
        }
        return found;
    }

    std::vector<std::shared_ptr<RunState>> AllRuns() const
    {
        std::lock_guard lock(mutex_);
        return runs_;
    }

    void RunCompleted()
    {
        // A run ends without mutex_ held. Taking it here keeps the signal from falling between a
        // waiter's check of the runs and its sleep, where it would be lost. Code that holds mutex_
        // must therefore not end a run, as this callback would lock it again.
        std::lock_guard lock(mutex_);
        allDoneCv_.notify_all();
    }

    // True once no posted start is pending, at least `started` runs have begun since the core was
    // made, and each run still listed is completed. With `started` 3, two completed runs are not
    // enough. Pruning does not lower the count.
    bool WaitForAllRuns(Milliseconds timeout, std::size_t started = 0) const
    {
        std::unique_lock lock(mutex_);
        return GetClock().WaitFor(lock, allDoneCv_, timeout, [this, started] {
            if (pendingStarts_ > 0 || runsStarted_ < started) {
                return false;
            }
            for (const auto& run : runs_) {
                if (!run->IsCompleted()) {
                    return false;
                }
            }
            return true;
        });
    }

    // Takes the threads out under mutex_ and joins without it, since their own work locks it and
    // could not finish otherwise. A second call finds no thread left, so the destructors of the
    // host and of the core can both call it.
    void StopThreads()
    {
        std::thread timeThread;
        std::unique_ptr<ApplicationTriggerRequestWatcher> triggerRequests;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
            triggerRequests = std::move(triggerRequests_);
            timeThread = std::move(timeThread_);
        }
        stopCv_.notify_all();
        if (triggerRequests) {
            triggerRequests->Stop();
        }
        appServices_.Stop();
        if (timeThread.joinable()) {
            if (timeThread.get_id() == std::this_thread::get_id()) {
                timeThread.detach();
            } else {
                timeThread.join();
            }
        }
    }

private:
    // Call with mutex_ held. Drops completed runs from the front, the oldest started first, until
    // 256 are left; open runs stay. With 258 completed and 3 open, the two oldest completed go and
    // 259 runs remain. It runs only at a start, so more may be listed in between.
    void PruneLocked()
    {
        std::size_t completed = 0;
        for (const auto& run : runs_) {
            completed += run->IsCompleted() ? 1 : 0;
        }
        for (auto it = runs_.begin(); completed > kCompletedRunsKept && it != runs_.end();) {
            if ((*it)->IsCompleted()) {
                it = runs_.erase(it);
                --completed;
            } else {
                ++it;
            }
        }
    }

    mutable std::mutex mutex_;
    std::mutex timeMutex_;
    mutable std::condition_variable allDoneCv_;
    std::condition_variable stopCv_;
    std::map<std::string, BackgroundTaskFactory, std::less<>> factories_;
    std::vector<std::shared_ptr<RunState>> runs_;
    std::set<std::string> waitingForUser_;
    int pendingStarts_ = 0; // application-trigger starts posted, not yet made
    std::size_t runsStarted_ = 0;
    bool userPresent_ = true;
    bool stopping_ = false;
    AppServiceServer appServices_;
    std::thread timeThread_;
    std::unique_ptr<ApplicationTriggerRequestWatcher> triggerRequests_;
};

} // namespace Detail

namespace {

std::shared_ptr<BackgroundTaskRun> Wrap(std::shared_ptr<Detail::RunState> state)
{
    return state ? std::make_shared<BackgroundTaskRun>(std::move(state)) : nullptr;
}

} // namespace

BackgroundTaskHost::BackgroundTaskHost() : core_(std::make_shared<Detail::HostCore>())
{
    Detail::SetHostLink(core_);
}

BackgroundTaskHost::~BackgroundTaskHost()
{
    // Cleared only if it is still this core, so destroying this host leaves another host's link in
    // place.
    if (Detail::CurrentHostLink() == core_) {
        Detail::SetHostLink({});
    }
    // Stopped before the list is read, so that the time thread and the watcher add no run that the
    // cancel below would not see.
    core_->StopThreads();
    for (const auto& run : core_->AllRuns()) {
        if (!run->IsCompleted()) {
            core_->Cancel(run, BackgroundTaskCancellationReason::Terminating);
        }
    }
}

void BackgroundTaskHost::RegisterEntryPoint(std::string entryPoint, BackgroundTaskFactory factory)
{
    core_->RegisterEntryPoint(std::move(entryPoint), std::move(factory));
}

bool BackgroundTaskHost::HasEntryPoint(std::string_view entryPoint) const { return core_->HasEntryPoint(entryPoint); }

std::shared_ptr<BackgroundTaskRun> BackgroundTaskHost::Run(const std::string& entryPoint,
                                                           std::shared_ptr<BackgroundTriggerDetails> details)
{
    // Goes past Fire: no condition is checked, no start is recorded, and the run has an empty task
    // id and name.
    return Wrap(core_->Start(entryPoint, std::move(details), {}, {}));
}

std::shared_ptr<BackgroundTaskRun> BackgroundTaskHost::Fire(const BackgroundTaskRegistration& registration,
                                                            std::shared_ptr<BackgroundTriggerDetails> details)
{
    return Wrap(core_->Fire(registration, std::move(details), true));
}

BackgroundTaskRuns BackgroundTaskHost::FireTask(std::string_view nameOrTaskId)
{
    return core_->FireMatching([nameOrTaskId](const BackgroundTaskRegistration& r) {
        return r.Name == nameOrTaskId || r.TaskId == nameOrTaskId;
    });
}

BackgroundTaskRuns BackgroundTaskHost::FireSystemTrigger(SystemTriggerType type)
{
    return core_->FireMatching([type](const BackgroundTaskRegistration& r) {
        return r.Trigger.Kind == TriggerKind::System && r.Trigger.SystemType == type;
    });
}

BackgroundTaskRuns BackgroundTaskHost::FireApplicationTrigger(std::string_view triggerId)
{
    return core_->FireMatching([triggerId](const BackgroundTaskRegistration& r) {
        return r.Trigger.Kind == TriggerKind::Application && r.Trigger.ApplicationTriggerId == triggerId;
    });
}

BackgroundTaskRuns BackgroundTaskHost::RunDueTimeTriggers() { return core_->RunDueTimeTriggers(); }

std::optional<SystemTime> BackgroundTaskHost::NextTimeTriggerDue() const { return core_->NextTimeTriggerDue(); }

void BackgroundTaskHost::StartTimeTriggerThread() { core_->StartTimeTriggerThread(); }

void BackgroundTaskHost::SetUserPresent(bool present) { core_->SetUserPresent(present); }

bool BackgroundTaskHost::UserPresent() const { return core_->UserPresent(); }

bool BackgroundTaskHost::ServeAppService(std::string serviceName, std::string entryPoint)
{
    return core_->ServeAppService(std::move(serviceName), std::move(entryPoint));
}

std::pair<std::shared_ptr<BackgroundTaskRun>, std::shared_ptr<AppServiceConnection>>
BackgroundTaskHost::ConnectAppService(std::string serviceName, std::string entryPoint, std::string callerFamily)
{
    const std::string own = PackageIdentity::HasIdentity() ? PackageIdentity::FamilyName() : std::string();
    auto [serving, calling] = AppServiceConnection::CreateInProcessPair(serviceName, own, callerFamily);
    auto details = std::make_shared<AppServiceTriggerDetails>(std::move(serviceName), std::move(callerFamily), serving);
    auto run = Wrap(core_->Start(entryPoint, std::move(details), {}, {}));
    // With an unknown entry point `run` is null, and the caller still gets its end of the pair.
    return {run, calling};
}

bool BackgroundTaskHost::ServeApplicationTriggerRequests(std::function<void(const BackgroundTaskRuns&)> onStarted)
{
    return core_->ServeApplicationTriggerRequests(std::move(onStarted));
}

void BackgroundTaskHost::Cancel(std::string_view taskId, BackgroundTaskCancellationReason reason)
{
    for (const auto& run : core_->RunsOf(taskId)) {
        core_->Cancel(run, reason);
    }
}

BackgroundTaskRuns BackgroundTaskHost::Runs() const
{
    BackgroundTaskRuns runs;
    for (auto& state : core_->AllRuns()) {
        // Wrapped anew at each call: two calls give different BackgroundTaskRun objects over the
        // same states.
        runs.push_back(std::make_shared<BackgroundTaskRun>(state));
    }
    return runs;
}

bool BackgroundTaskHost::WaitForAllRuns(Milliseconds timeout) const { return core_->WaitForAllRuns(timeout); }

bool BackgroundTaskHost::WaitForRuns(std::size_t started, Milliseconds timeout) const
{
    return core_->WaitForAllRuns(timeout, started);
}

} // namespace Platform::Background
