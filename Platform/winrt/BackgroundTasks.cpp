/*
 * Keeps the package's task registrations in tasks.json and the state that lives only in this
 * process: event handlers, start and cancel records and a weak link to the host. Register and
 * Unregister each read the whole list, change it and write it back under the one lock in
 * ProcessTables. An application trigger's request looks up its registrations there and hands the
 * start to the host, or to the queue when this process has none. Progress and completion travel
 * the other way, from a run through the task id to the handlers added here. Handlers are raised,
 * and runs cancelled, after the lock is released.
 */
#include "Platform/winrt/BackgroundTasks.h"

#include "Platform/winrt/BackgroundTasksDetail.h"

#include "Platform/core/Guid.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/core/StateRoot.h"
#include "Platform/files/FileSystem.h"
#include "Platform/json/JsonParse.h"
#include "Platform/json/JsonRead.h"
#include "Platform/winrt/ApplicationTriggerRequests.h"
#include "Platform/winrt/PackageFolderName.h"
#include "Platform/winrt/PackageIdentity.h"

#include <nlohmann/json.hpp>

#include <array>
#include <map>
#include <mutex>
#include <stdexcept>

namespace Platform::Background {

namespace {

using Json = nlohmann::json;

// Held by shared_ptr, so a raise under way keeps its handlers even if Unregister erases the entry
// meanwhile.
struct Handlers {
    EventSource<std::uint32_t> progress;
    EventSource<> completed;
};

// What lives only in this process: handlers per task id and the records.
struct ProcessTables {
    // Not recursive: code holding it must not call HandlersOf, AllTasks or another function here
    // that locks it.
    std::mutex mutex; // also serialises read-change-write of the store
    std::map<std::string, std::shared_ptr<Handlers>> handlers;
    std::vector<std::string> started;
    std::vector<std::string> cancelled;
    std::optional<ApplicationTriggerResult> answer;
    // Weak, so these tables do not keep a host alive; without one, lock() gives nullptr and
    // requests are queued instead.
    std::weak_ptr<Detail::HostLink> host;
};

// The first call also registers the reset, once per process through the second static. The reset
// empties these tables but leaves tasks.json alone, so registrations outlast it.
ProcessTables& Tables()
{
    static ProcessTables tables;
    static const bool registered = (RegisterProcessReset([] {
                                        auto& t = Tables();
                                        std::lock_guard lock(t.mutex);
                                        t.handlers.clear();
                                        t.started.clear();
                                        t.cancelled.clear();
                                        t.answer.reset();
                                        t.host.reset();
                                    }),
                                    true);
    (void)registered;
    return tables;
}

// Makes the entry on first use, for an id that is not registered too. Returns after unlocking, so
// callers raise without the lock and a handler may call back into this code. A run that completes
// after Unregister erased its entry gets a new one, with no handlers to tell.
std::shared_ptr<Handlers> HandlersOf(const std::string& taskId)
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto& slot = tables.handlers[taskId];
    if (!slot) {
        slot = std::make_shared<Handlers>();
    }
    return slot;
}

// The family name becomes one folder in the path, so a name PlainStateName does not accept is
// refused here instead of leading elsewhere.
std::filesystem::path StorePath()
{
    const auto family = PlainStateName(PackageIdentity::FamilyName());
    if (!family) {
        throw std::runtime_error("background tasks: the package family name is no folder name");
    }
    return StateRoot() / "winrt" / "background" / *family / "tasks.json";
}

// The stored names of the trigger kinds, in the order of TriggerKind.
constexpr std::array<std::string_view, 3> kKindNames{"system", "time", "application"};

// The enum value is the index, so the array and TriggerKind have to change together; at() throws
// for a value past the array's three names.
std::string_view KindName(TriggerKind kind) { return kKindNames.at(static_cast<std::size_t>(kind)); }

TriggerKind KindFromName(std::string_view name)
{
    for (std::size_t i = 0; i < kKindNames.size(); ++i) {
        if (name == kKindNames[i]) {
            return static_cast<TriggerKind>(i);
        }
    }
    throw JsonDamage("a trigger of an unknown kind");
}

// Drops what is finer than a millisecond: 1.2345 s after the epoch is stored as 1234. A
// registration read back can thus differ slightly from the one Register returned.
std::int64_t MillisecondsOf(SystemTime time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

SystemTime TimeOf(std::int64_t milliseconds)
{
    // The clock counts finer than milliseconds: a time it cannot hold would overflow.
    constexpr auto limit = std::chrono::duration_cast<std::chrono::milliseconds>(SystemTime::duration::max()).count();
    // Checked before the conversion, as the multiplication to the clock's finer unit would
    // overflow a signed integer, which is undefined.
    if (milliseconds > limit || milliseconds < -limit) {
        throw JsonDamage("a trigger's time is out of range");
    }
    return SystemTime(std::chrono::duration_cast<SystemTime::duration>(std::chrono::milliseconds(milliseconds)));
}

// Writes just the members that fit the trigger's kind, and the two times only once they are set.
// FromJson has to read the same names.
Json ToJson(const BackgroundTaskRegistration& r)
{
    Json trigger{{"kind", KindName(r.Trigger.Kind)}, {"oneShot", r.Trigger.OneShot}};
    if (r.Trigger.SystemType) {
        trigger["type"] = SystemTriggerTypeName(*r.Trigger.SystemType);
    }
    if (r.Trigger.Kind == TriggerKind::Time) {
        trigger["minutes"] = r.Trigger.FreshnessTime;
        if (r.Trigger.RegisteredAt) {
            trigger["registeredAt"] = MillisecondsOf(*r.Trigger.RegisteredAt);
        }
        if (r.Trigger.LastFiredAt) {
            trigger["lastFiredAt"] = MillisecondsOf(*r.Trigger.LastFiredAt);
        }
    }
    if (r.Trigger.Kind == TriggerKind::Application) {
        trigger["id"] = r.Trigger.ApplicationTriggerId;
    }
    Json conditions = Json::array();
    for (auto condition : r.Conditions) {
        conditions.push_back(condition == SystemConditionType::UserPresent ? "UserPresent" : "");
    }
    return {{"taskId", r.TaskId},
            {"name", r.Name},
            {"entryPoint", r.EntryPoint},
            {"trigger", trigger},
            {"conditions", conditions},
            {"cancelOnConditionLoss", r.CancelOnConditionLoss},
            {"forceRegistration", r.ForceRegistration}};
}

// Throws JsonDamage for a missing trigger, an unknown kind or a time out of range; ReadStoreLocked
// turns that into its own error.
BackgroundTaskRegistration FromJson(const Json& json)
{
    BackgroundTaskRegistration r;
    r.TaskId = ReadJsonMember<std::string>(json, "taskId");
    r.Name = ReadJsonMember<std::string>(json, "name");
    r.EntryPoint = ReadJsonMember<std::string>(json, "entryPoint");
    const Json* trigger = JsonMember(json, "trigger");
    if (!trigger || !trigger->is_object()) {
        throw JsonDamage("a task has no trigger");
    }
    r.Trigger.Kind = KindFromName(ReadJsonMember<std::string>(*trigger, "kind"));
    r.Trigger.OneShot = ReadJsonMember<bool>(*trigger, "oneShot", false);
    if (JsonMember(*trigger, "type")) {
        // A type name that is not known leaves SystemType empty, whereas an unknown kind is
        // treated as damage.
        r.Trigger.SystemType = SystemTriggerTypeFromName(ReadJsonMember<std::string>(*trigger, "type"));
    }
    // Minutes are written for time triggers only and the id for application triggers only, so each
    // needs a fallback for the other kinds.
    r.Trigger.FreshnessTime = ReadJsonMember<std::uint32_t>(*trigger, "minutes", 0u);
    r.Trigger.ApplicationTriggerId = ReadJsonMember<std::string>(*trigger, "id", "");
    if (JsonMember(*trigger, "registeredAt")) {
        r.Trigger.RegisteredAt = TimeOf(ReadJsonMember<std::int64_t>(*trigger, "registeredAt"));
    }
    if (JsonMember(*trigger, "lastFiredAt")) {
        r.Trigger.LastFiredAt = TimeOf(ReadJsonMember<std::int64_t>(*trigger, "lastFiredAt"));
    }
    for (const auto& condition : ReadJsonArray(json, "conditions")) {
        // Any other condition name is passed over and the registration is still read.
        if (JsonAs<std::string>(condition) == "UserPresent") {
            r.Conditions.push_back(SystemConditionType::UserPresent);
        }
    }
    r.CancelOnConditionLoss = ReadJsonMember<bool>(json, "cancelOnConditionLoss", false);
    r.ForceRegistration = ReadJsonMember<bool>(json, "forceRegistration", false);
    return r;
}

// Callers hold the tables' lock.
std::vector<BackgroundTaskRegistration> ReadStoreLocked()
{
    const auto path = StorePath();
    std::error_code error;
    // No file yet means no registrations, which is the normal state before the first Register.
    if (!std::filesystem::exists(path, error)) {
        return {};
    }
    const auto text = ReadWholeFile(path);
    if (!text) {
        throw std::runtime_error("background tasks: tasks.json cannot be read");
    }
    std::vector<BackgroundTaskRegistration> tasks;
    const Json document = ParseJsonOrDiscarded<Json>(*text);
    const Json* entries = JsonMember(document, "tasks");
    if (!entries || !entries->is_array()) {
        throw std::runtime_error("background tasks: tasks.json is damaged");
    }
    // One damaged entry fails the whole read. Returning the others would let the next write drop
    // it from the file for good.
    try {
        for (const auto& entry : *entries) {
            tasks.push_back(FromJson(entry));
        }
    } catch (const JsonDamage&) {
        throw std::runtime_error("background tasks: tasks.json is damaged");
    }
    return tasks;
}

// Replaces the whole file, so `tasks` must be the full list, read under the same hold of the lock;
// otherwise a change made in between would be lost.
void WriteStoreLocked(const std::vector<BackgroundTaskRegistration>& tasks)
{
    const auto path = StorePath();
    Json entries = Json::array();
    for (const auto& task : tasks) {
        entries.push_back(ToJson(task));
    }
    if (!CreateDirectoryChain(path.parent_path()) || !WriteFileAtomic(path, Json{{"tasks", entries}}.dump(2))) {
        throw std::runtime_error("background tasks: tasks.json cannot be written");
    }
}

} // namespace

// These texts are stored in tasks.json, so changing one makes registrations already written lose
// their type when read.
std::string_view SystemTriggerTypeName(SystemTriggerType type)
{
    switch (type) {
    case SystemTriggerType::UserPresent: return "UserPresent";
    case SystemTriggerType::SessionConnected: return "SessionConnected";
    case SystemTriggerType::TimeZoneChange: return "TimeZoneChange";
    case SystemTriggerType::PowerStateChange: return "PowerStateChange";
    }
    return "";
}

std::optional<SystemTriggerType> SystemTriggerTypeFromName(std::string_view name)
{
    // A new type must be added here as well as in the switch above, or it is written but not
    // recognised again. An empty name matches none of these and gives nullopt.
    for (auto type : {SystemTriggerType::UserPresent, SystemTriggerType::SessionConnected,
                      SystemTriggerType::TimeZoneChange, SystemTriggerType::PowerStateChange}) {
        if (name == SystemTriggerTypeName(type)) {
            return type;
        }
    }
    return std::nullopt;
}

// 15 is the smallest value accepted; 14 throws.
TimeTrigger::TimeTrigger(std::uint32_t freshnessTime, bool oneShot) : freshnessTime_(freshnessTime), oneShot_(oneShot)
{
    if (freshnessTime < 15) {
        throw std::invalid_argument("a time trigger needs at least 15 minutes");
    }
}

// The id ties the trigger to its registrations: Register stores it and RequestAsync looks for it.
// Each trigger object has a new one.
ApplicationTrigger::ApplicationTrigger() : id_(FormatGuid(NewGuid())) {}

// The task returned is already finished. Allowed means the start was handed to the host or the
// queue, not that a run has ended. An error from reading the store is thrown by the call itself,
// not carried in the task.
Task<ApplicationTriggerResult> ApplicationTrigger::RequestAsync() const
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    // An answer set by a test decides alone: the store is not read, nothing is recorded and no
    // host is asked.
    if (tables.answer) {
        return Task<ApplicationTriggerResult>::FromResult(*tables.answer);
    }
    bool any = false;
    for (const auto& task : ReadStoreLocked()) {
        if (task.Trigger.Kind == TriggerKind::Application && task.Trigger.ApplicationTriggerId == id_) {
            tables.started.push_back(task.TaskId);
            any = true;
        }
    }
    if (any) {
        if (const auto host = tables.host.lock()) {
            // Called once however many registrations matched, since it gets the trigger's id and
            // not a task's. The tables' lock is still held, so the host must not call back into a
            // locking function here on this thread.
            host->StartApplicationTrigger(id_);
        } else if (!Detail::QueueApplicationTriggerRequest(id_)) {
            // The background process would never hear of it.
            return Task<ApplicationTriggerResult>::FromResult(ApplicationTriggerResult::UnknownError);
        }
    }
    return Task<ApplicationTriggerResult>::FromResult(any ? ApplicationTriggerResult::Allowed
                                                          : ApplicationTriggerResult::UnknownError);
}

// The store is written first: if that throws, the handlers stay and no run is cancelled. An id
// that is no longer in the store is no error. Without cancelTask, runs under way simply go on.
void BackgroundTaskRegistration::Unregister(bool cancelTask) const
{
    auto& tables = Tables();
    std::shared_ptr<Detail::HostLink> host;
    {
        std::lock_guard lock(tables.mutex);
        auto tasks = ReadStoreLocked();
        std::erase_if(tasks, [this](const BackgroundTaskRegistration& task) { return task.TaskId == TaskId; });
        WriteStoreLocked(tasks);
        tables.handlers.erase(TaskId);
        if (cancelTask) {
            tables.cancelled.push_back(TaskId);
            // The strong pointer taken here keeps the host alive until CancelTask below has
            // returned.
            host = tables.host.lock();
        }
    }
    // Outside the lock: a Canceled handler may look at the registrations.
    if (host) {
        host->CancelTask(TaskId);
    }
}

EventToken BackgroundTaskRegistration::AddProgress(std::function<void(std::uint32_t)> handler) const
{
    return HandlersOf(TaskId)->progress.Add(std::move(handler));
}

EventToken BackgroundTaskRegistration::AddCompleted(std::function<void()> handler) const
{
    return HandlersOf(TaskId)->completed.Add(std::move(handler));
}

std::vector<BackgroundTaskRegistration> BackgroundTaskRegistration::AllTasks()
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    return ReadStoreLocked();
}

// Gives each call a new id, so registering the same name twice makes two entries. All checks come
// before the store is touched, and a failed one leaves it as it was.
BackgroundTaskRegistration BackgroundTaskBuilder::Register() const
{
    if (Name.empty() || TaskEntryPoint.empty() || !trigger_) {
        throw std::invalid_argument("a background task needs a name, an entry point and a trigger");
    }
    BackgroundTaskRegistration r;
    r.TaskId = FormatGuid(NewGuid());
    r.Name = Name;
    r.EntryPoint = TaskEntryPoint;
    r.Conditions = conditions_;
    r.CancelOnConditionLoss = CancelOnConditionLoss;
    r.ForceRegistration = ForceRegistration;
    // A separate branch for each trigger type; the last one takes the shared_ptr to an
    // ApplicationTrigger, which unlike the others can be null.
    std::visit(
        [&r](const auto& trigger) {
            using T = std::decay_t<decltype(trigger)>;
            if constexpr (std::is_same_v<T, SystemTrigger>) {
                r.Trigger.Kind = TriggerKind::System;
                r.Trigger.SystemType = trigger.TriggerType;
                r.Trigger.OneShot = trigger.OneShot;
            } else if constexpr (std::is_same_v<T, TimeTrigger>) {
                r.Trigger.Kind = TriggerKind::Time;
                r.Trigger.FreshnessTime = trigger.FreshnessTime();
                r.Trigger.OneShot = trigger.OneShot();
                // The starting point for the first due time, kept in the store so that a later
                // process counts from the same moment.
                r.Trigger.RegisteredAt = GetClock().UtcNow();
            } else {
                if (!trigger) {
                    throw std::invalid_argument("a background task needs a name, an entry point and a trigger");
                }
                r.Trigger.Kind = TriggerKind::Application;
                r.Trigger.ApplicationTriggerId = trigger->Id();
            }
        },
        *trigger_);
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto tasks = ReadStoreLocked();
    tasks.push_back(r);
    WriteStoreLocked(tasks);
    return r;
}

namespace Detail {

// The latest link replaces the one before; an empty one leaves the process without a host.
void SetHostLink(std::weak_ptr<HostLink> link)
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.host = std::move(link);
}

// Gives nullptr when no host was set or it has gone. The result keeps the host alive while the
// caller uses it.
std::shared_ptr<HostLink> CurrentHostLink()
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    return tables.host.lock();
}

// HandlersOf has unlocked by the time Raise runs, so a Progress handler may call AllTasks or
// Unregister.
void RaiseProgress(const std::string& taskId, std::uint32_t progress) { HandlersOf(taskId)->progress.Raise(progress); }

void RaiseCompleted(const std::string& taskId) { HandlersOf(taskId)->completed.Raise(); }

void RecordStarted(const std::string& taskId)
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.started.push_back(taskId);
}

// Stores the firing time before returning true, so it survives the end of this process. False
// means the registration is gone, for instance unregistered since the caller read the list, and
// nothing was written.
bool RecordTimeTriggerFired(const std::string& taskId, SystemTime at)
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    auto tasks = ReadStoreLocked();
    for (auto& task : tasks) {
        if (task.TaskId == taskId) {
            task.Trigger.LastFiredAt = at;
            WriteStoreLocked(tasks);
            return true;
        }
    }
    return false;
}

} // namespace Detail

namespace Testing {

// Reaches the same handlers as a real run's progress, with no host or run needed.
void ReportProgress(const std::string& taskId, std::uint32_t progress)
{
    HandlersOf(taskId)->progress.Raise(progress);
}

void ReportCompleted(const std::string& taskId)
{
    HandlersOf(taskId)->completed.Raise();
}

// A copy made under the lock, in the order recorded. An id appears once for each record, so it can
// occur several times.
std::vector<std::string> StartedTasks()
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    return tables.started;
}

// Holds ids unregistered with cancelTask set, whether or not a host was there to cancel anything.
std::vector<std::string> CancelledTasks()
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    return tables.cancelled;
}

// Stays in force for every request until it is changed or the process reset clears it; nullopt
// brings back the normal path.
void SetApplicationTriggerAnswer(std::optional<ApplicationTriggerResult> answer)
{
    auto& tables = Tables();
    std::lock_guard lock(tables.mutex);
    tables.answer = answer;
}

} // namespace Testing

} // namespace Platform::Background
