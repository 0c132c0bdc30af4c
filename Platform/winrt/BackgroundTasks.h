// Background-task registrations of the package (Windows.ApplicationModel.
// Background): the builder, the registrations kept in "tasks.json" under the
// state root (they outlive the process, as the system's do), their progress
// and completion handlers, and the triggers the package uses. The task host
// (BackgroundTaskHost.h) runs the entry classes; starts and cancellations are
// also recorded for tests.
//
// Failures: Register throws std::invalid_argument without a name, entry point
// or trigger; a store that cannot be read or written throws std::runtime_error.
#pragma once

#include "Platform/async/Task.h"
#include "Platform/core/Clock.h"
#include "Platform/core/EventSource.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Platform::Background {

enum class SystemTriggerType : std::int32_t { UserPresent, SessionConnected, TimeZoneChange, PowerStateChange };
enum class SystemConditionType : std::int32_t { UserPresent };
enum class ApplicationTriggerResult : std::int32_t { Allowed, CurrentlyRunning, DisabledByPolicy, UnknownError };

struct SystemTrigger {
    SystemTriggerType TriggerType;
    bool OneShot = false;
};

class TimeTrigger {
public:
    // The system refuses a period under 15 minutes: std::invalid_argument.
    TimeTrigger(std::uint32_t freshnessTime, bool oneShot);
    std::uint32_t FreshnessTime() const { return freshnessTime_; }
    bool OneShot() const { return oneShot_; }

private:
    std::uint32_t freshnessTime_;
    bool oneShot_;
};

// Started by the application itself. Each trigger has an identity that its
// registrations keep.
class ApplicationTrigger {
public:
    ApplicationTrigger();
    const std::string& Id() const { return id_; }

    // Allowed when a task is registered for this trigger: the tasks are
    // recorded as started and start on the process's task host if one lives,
    // else in the background process (queued for it, see
    // ApplicationTriggerRequests.h). UnknownError when none is registered or
    // the request cannot be queued. A test may impose another answer.
    Task<ApplicationTriggerResult> RequestAsync() const;

private:
    std::string id_;
};

using BackgroundTrigger = std::variant<SystemTrigger, TimeTrigger, std::shared_ptr<const ApplicationTrigger>>;

// Which of the three triggers a registration has; "tasks.json" keeps it as
// "system", "time" or "application".
enum class TriggerKind : std::int32_t { System, Time, Application };

// The name a system trigger type has in "tasks.json" and on the background
// process's command line ("UserPresent", ...), and back; none for another name.
std::string_view SystemTriggerTypeName(SystemTriggerType type);
std::optional<SystemTriggerType> SystemTriggerTypeFromName(std::string_view name);

// A registration as stored.
struct StoredTrigger {
    TriggerKind Kind = TriggerKind::System;
    std::optional<SystemTriggerType> SystemType;
    std::uint32_t FreshnessTime = 0;
    bool OneShot = false;
    std::string ApplicationTriggerId;
    // Time triggers: when registered and when last fired, on the clock (UTC).
    std::optional<SystemTime> RegisteredAt;
    std::optional<SystemTime> LastFiredAt;
};

class BackgroundTaskRegistration {
public:
    std::string TaskId;
    std::string Name;
    std::string EntryPoint;
    StoredTrigger Trigger;
    std::vector<SystemConditionType> Conditions;
    bool CancelOnConditionLoss = false;
    bool ForceRegistration = false;

    // Removes the registration; with cancelTask its runs on the process's
    // task host are cancelled.
    void Unregister(bool cancelTask) const;

    // Progress in percent; handlers run on the reporting thread.
    [[nodiscard]] EventToken AddProgress(std::function<void(std::uint32_t)> handler) const;
    [[nodiscard]] EventToken AddCompleted(std::function<void()> handler) const;

    // Every registration of the package, oldest first.
    static std::vector<BackgroundTaskRegistration> AllTasks();
};

class BackgroundTaskBuilder {
public:
    std::string Name;
    std::string TaskEntryPoint;
    bool CancelOnConditionLoss = false;
    bool ForceRegistration = false;

    void SetTrigger(BackgroundTrigger trigger) { trigger_ = std::move(trigger); }
    void AddCondition(SystemConditionType condition) { conditions_.push_back(condition); }

    // A new registration, kept; several may carry one name, as on the system.
    BackgroundTaskRegistration Register() const;

private:
    std::optional<BackgroundTrigger> trigger_;
    std::vector<SystemConditionType> conditions_;
};

namespace Testing {

void ReportProgress(const std::string& taskId, std::uint32_t progress);
void ReportCompleted(const std::string& taskId);
// Task ids, in order.
std::vector<std::string> StartedTasks();
std::vector<std::string> CancelledTasks();
// nullopt: the answer follows the registrations.
void SetApplicationTriggerAnswer(std::optional<ApplicationTriggerResult> answer);

} // namespace Testing

} // namespace Platform::Background
