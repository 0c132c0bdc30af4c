// The registration table of the package's background tasks and the
// operations of the common view model that register and remove its rows.
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"

#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/xaml/Window.h"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

using Platform::Background::BackgroundTaskBuilder;
using Platform::Background::BackgroundTaskRegistration;
using Platform::Background::SystemConditionType;
using Platform::Background::SystemTrigger;
using Platform::Background::SystemTriggerType;
using Platform::Background::TimeTrigger;
using C = PowerConstants;

// The trigger a row is registered with.
enum class RowTrigger { Application, UserPresent, TimeZoneChange, PowerStateChange, SessionConnected, Daily };

// One line of the registration table. Name and entry point are views, so they must refer to
// constants that outlive the row.
struct Row {
    std::string_view name;
    std::string_view entryPoint;
    RowTrigger trigger;
    // Adds a user-present condition on top of the trigger; only kTimeTriggered asks for it.
    bool userPresentCondition;
};

constexpr Row kApplicationTriggered{C::ApplicationTriggerICSTaskName, C::DCBackgroundTaskEntryPoint,
                                    RowTrigger::Application, false};
constexpr Row kUserLogin{C::UserLoginTriggeredTaskName, C::BackgroundTaskEntryPoint, RowTrigger::UserPresent, false};
constexpr Row kTimeTriggered{C::TimeTriggeredTaskName, C::BackgroundTaskEntryPoint, RowTrigger::Daily, true};
constexpr Row kDataCollection{C::DataCollectionMonitoringTaskName, C::DCBackgroundTaskEntryPoint, RowTrigger::Daily,
                              false};
constexpr Row kChargeTime{C::ChargeTimeMonitoringTaskName, C::DCBackgroundTaskEntryPoint, RowTrigger::UserPresent,
                          false};
constexpr Row kTimeZone{C::ICSTimeZoneTaskName, C::MonitorICSTimeZoneChangeEntryPoint, RowTrigger::TimeZoneChange,
                        false};
constexpr Row kPowerState{C::ICSPowerStateChanged, C::MonitorICSPowerStateChangeEntryPoint,
                          RowTrigger::PowerStateChange, false};
// Shares its trigger kind with kPowerState, but under its own name, so either can be registered or
// removed without touching the other.
constexpr Row kBatteryTriggered{C::BatteryTriggeredTaskName, C::BackgroundTaskEntryPoint,
                                RowTrigger::PowerStateChange, false};
constexpr Row kSessionConnected{C::SessionConnectedTriggeredTaskName, C::SessionConnectedEntryPoint,
                                RowTrigger::SessionConnected, false};

// The false arguments mean not one-shot, so these triggers fire again after the first time. The
// application trigger is the shared object, because a run has to be requested on the very trigger
// the task was registered with.
Platform::Background::BackgroundTrigger MakeTrigger(RowTrigger kind)
{
    switch (kind) {
    case RowTrigger::Application:
        return CommonViewModel::BackgroundTastAppTrigger();
    case RowTrigger::UserPresent:
        return SystemTrigger{SystemTriggerType::UserPresent, false};
    case RowTrigger::TimeZoneChange:
        return SystemTrigger{SystemTriggerType::TimeZoneChange, false};
    case RowTrigger::PowerStateChange:
        return SystemTrigger{SystemTriggerType::PowerStateChange, false};
    case RowTrigger::SessionConnected:
        return SystemTrigger{SystemTriggerType::SessionConnected, false};
    case RowTrigger::Daily:
        // Leaves the switch so that the function ends in a return for every value.
        break;
    }
    return TimeTrigger(C::DailyTaskMinutes, false);
}

// The registration found under the row's name, or a new one.
BackgroundTaskRegistration FindOrRegister(const Row& row)
{
    // The name alone decides: editing a row's trigger or entry point has no effect where that name
    // is already registered, until the old task is removed or the row gets a new name.
    if (auto found = CommonViewModel::FindTask(row.name)) {
        return std::move(*found);
    }
    BackgroundTaskBuilder builder;
    builder.Name = std::string(row.name);
    builder.TaskEntryPoint = std::string(row.entryPoint);
    builder.SetTrigger(MakeTrigger(row.trigger));
    if (row.userPresentCondition) {
        builder.AddCondition(SystemConditionType::UserPresent);
    }
    builder.ForceRegistration = true;
    // Matters for a row with a condition: its run is cancelled when the user is no longer present.
    builder.CancelOnConditionLoss = true;
    return builder.Register();
}

// Also attaches to a registration that was merely found: it outlasts the process that made it, but
// the event subscriptions do not.
void RegisterWithHandlers(const Row& row)
{
    CommonViewModel::AttachProgressAndCompletedHandlers(FindOrRegister(row));
}

void Remove(std::string_view name)
{
    // A name without a registration is passed over, so a removal can be repeated; the true also
    // cancels an instance that is running.
    if (const auto task = CommonViewModel::FindTask(name)) {
        task->Unregister(true);
    }
}

// One subscription pair per registration: the tokens live as long as the
// process (or until a test resets them).
struct AttachedHandlers {
    std::mutex mutex;
    // Keyed by id, not name, so a task that was removed and registered again under the same name
    // is subscribed anew.
    std::map<std::string, std::pair<Platform::EventToken, Platform::EventToken>> byTaskId;
};

AttachedHandlers& Attached()
{
    static AttachedHandlers handlers;
    return handlers;
}

const bool g_attachedReset = (Platform::RegisterProcessReset([] {
                                  auto& attached = Attached();
                                  // Declared outside the locked block, so the tokens are destroyed
                                  // after the mutex is released and their clean-up does not run
                                  // under it.
                                  std::map<std::string, std::pair<Platform::EventToken, Platform::EventToken>> gone;
                                  {
                                      std::lock_guard lock(attached.mutex);
                                      gone.swap(attached.byTaskId);
                                  }
                              }),
                              true);

} // namespace

void CommonViewModel::BackgroundServiceRegistration()
{
    // The earlier names go first, so an old task and its successor are not registered side by
    // side.
    for (const auto legacy : {C::LegacyUserLoginTriggeredTaskName, C::LegacyTimeTriggeredTaskName,
                              C::LegacyBatteryTriggeredTaskName}) {
        Remove(legacy);
    }
    RegisterWithHandlers(kApplicationTriggered);
    RegisterWithHandlers(kUserLogin);
    RegisterWithHandlers(kTimeTriggered);
}

// Stops at the first row that fails and keeps those already added; a later call finds them by name
// and goes on with the missing ones.
void CommonViewModel::RegisterICSTask()
{
    try {
        for (const Row* row : {&kDataCollection, &kChargeTime, &kTimeZone, &kPowerState}) {
            RegisterWithHandlers(*row);
        }
    } catch (...) {
        // A refused registration leaves the rest unregistered; nothing is shown.
    }
}

void CommonViewModel::UnRegisterBackgroundICS()
{
    try {
        // Includes two names that RegisterICSTask does not add, so the list must not be derived
        // from its rows.
        for (const auto name : {C::DataCollectionMonitoringTaskName, C::ChargeTimeMonitoringTaskName,
                                C::StartECDelayProcessTaskName, C::DelayECStartupIfUserPresent, C::ICSTimeZoneTaskName,
                                C::ICSPowerStateChanged}) {
            Remove(name);
        }
    } catch (...) {
    }
}

void CommonViewModel::RegisterPeakShiftTask()
{
    try {
        // Shares the try with the registration: if the earlier task cannot be removed, the new one
        // is not added beside it.
        Remove(C::LegacyBatteryTriggeredTaskName);
        RegisterWithHandlers(kBatteryTriggered);
    } catch (...) {
    }
}

void CommonViewModel::UnRegisterBackgroundPeakShiftTask()
{
    try {
        Remove(C::BatteryTriggeredTaskName);
    } catch (...) {
    }
}

// No handlers are attached, so this task does not change the progress text.
void CommonViewModel::RegisterSystemControlBackgroundTask()
{
    (void)FindOrRegister(kSessionConnected);
}

void CommonViewModel::UnRegisterSystemControlBackgroundTask()
{
    Remove(C::SessionConnectedTriggeredTaskName);
}

void CommonViewModel::AttachProgressAndCompletedHandlers(const BackgroundTaskRegistration& task)
{
    auto& attached = Attached();
    // Held across the look-up, both subscriptions and the insert; otherwise two threads could each
    // miss the id and subscribe twice.
    std::lock_guard lock(attached.mutex);
    if (attached.byTaskId.contains(task.TaskId)) {
        return;
    }
    // The handlers hold a copy of the registration's plain data, never the caller's object.
    Platform::EventToken progress = task.AddProgress([task](std::uint32_t value) { OnProgress(task, value); });
    Platform::EventToken completed = task.AddCompleted([task] { OnCompleted(task); });
    attached.byTaskId.emplace(task.TaskId, std::make_pair(std::move(progress), std::move(completed)));
}

void CommonViewModel::OnProgress(const BackgroundTaskRegistration&, std::uint32_t progress)
{
    std::string text = "Progress: " + std::to_string(progress) + "%";
    (void)Platform::Xaml::Window::Dispatcher()->Post(
        [text = std::move(text)]() mutable { BackgroundTaskProgress(std::move(text)); });
}

void CommonViewModel::OnCompleted(const BackgroundTaskRegistration&)
{
    BackgroundTaskProgress("Process completed");
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
