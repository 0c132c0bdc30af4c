// The embedded-controller start-delay tasks and the swap between the
// intelligent-charging set and the peak-shift notifier's power-state task.
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"
#include "Platform/winrt/BackgroundTasks.h"

#include <algorithm>

namespace Norvik::AmporaBackgroundTask::Helpers {

namespace {

using Norvik::AmporaClientLibrary::ViewModel::CommonViewModel;
using Platform::Background::BackgroundTaskBuilder;
using Platform::Background::SystemConditionType;

// Does nothing when no task has that name. The true argument also cancels an instance that is
// still running.
void Remove(std::string_view name)
{
    if (const auto task = CommonViewModel::FindTask(name)) {
        task->Unregister(true);
    }
}

// Registers a task under the given name and entry point. Callers look the name up first, so that
// they do not add a second registration beside an existing one.
void Register(std::string_view name, std::string_view entryPoint, Platform::Background::BackgroundTrigger trigger,
              bool userPresent)
{
    BackgroundTaskBuilder builder;
    builder.Name = std::string(name);
    builder.TaskEntryPoint = std::string(entryPoint);
    builder.SetTrigger(std::move(trigger));
    // With this condition, a trigger that fires while the user is away waits until the user is
    // present.
    if (userPresent) {
        builder.AddCondition(SystemConditionType::UserPresent);
    }
    builder.ForceRegistration = true;
    builder.CancelOnConditionLoss = true;
    (void)builder.Register();
}

} // namespace

// Arms a one-shot task that fires once after the given minutes, replacing an earlier one so that
// the new time counts.
void ICSHelper::RegisterECStartTimeMonitoringBGTasks(std::int32_t minutes)
{
    Remove(PowerConstants::DelayECStartupIfUserPresent);
    // Windows refuses time triggers that are too short, so the period is raised to the minimum.
    // The maximum is taken while the number is still signed: a count of -5 cast directly would
    // become 4294967291 minutes.
    const auto period = static_cast<std::uint32_t>(
        std::max<std::int32_t>(minutes, static_cast<std::int32_t>(PowerConstants::MinimumTimeTriggerMinutes)));
    if (!CommonViewModel::FindTask(PowerConstants::DelayECStartupIfUserPresent)) {
        Register(PowerConstants::DelayECStartupIfUserPresent, PowerConstants::DelayECStartupIfUserPresentEntryPoint,
                 Platform::Background::TimeTrigger(period, true), true);
    }
}

// Replaces the one-shot task with one that repeats every 30 minutes. A repeating task already
// registered is kept, so calling this again does not restart its period.
void ICSHelper::RegisterECDelayTimeMonitoringBGTasks()
{
    Remove(PowerConstants::DelayECStartupIfUserPresent);
    if (!CommonViewModel::FindTask(PowerConstants::StartECDelayProcessTaskName)) {
        Register(PowerConstants::StartECDelayProcessTaskName, PowerConstants::StartECDelayProcessEntryPoint,
                 Platform::Background::TimeTrigger(static_cast<std::uint32_t>(ICSConstants::delayDuration), false),
                 true);
    }
}

// Removes both forms of the start delay, the repeating and the one-shot, whichever is registered;
// the rest of the charging tasks stay.
void ICSHelper::UnregisterECMonitoringBGTasks()
{
    Remove(PowerConstants::StartECDelayProcessTaskName);
    Remove(PowerConstants::DelayECStartupIfUserPresent);
}

void ICSHelper::RegisterPeakShiftTask()
{
    // A notifier left under the earlier name would run beside this one.
    Remove(PowerConstants::LegacyBatteryTriggeredTaskName);
    // An existing notifier is left as it is. It is registered without the user-present condition,
    // so power changes are also handled while the user is away.
    if (!CommonViewModel::FindTask(PowerConstants::BatteryTriggeredTaskName)) {
        Register(PowerConstants::BatteryTriggeredTaskName, PowerConstants::BackgroundTaskEntryPoint,
                 Platform::Background::SystemTrigger{Platform::Background::SystemTriggerType::PowerStateChange, false},
                 false);
    }
}

// Removes the whole intelligent-charging set, including both start-delay tasks. A standard
// exception is logged and not passed on, so a caller's remaining steps still run.
void ICSHelper::UnRegisterBackgroundICS()
{
    try {
        for (const auto name : {PowerConstants::DataCollectionMonitoringTaskName,
                                PowerConstants::ChargeTimeMonitoringTaskName, PowerConstants::StartECDelayProcessTaskName,
                                PowerConstants::DelayECStartupIfUserPresent, PowerConstants::ICSTimeZoneTaskName,
                                PowerConstants::ICSPowerStateChanged}) {
            Remove(name);
        }
    } catch (const std::exception& error) {
        Logging::WriteDebugLog("{0}", {error.what()});
    }
}

// The notifier is registered first: if that throws, the charging tasks have not been touched yet.
void ICSHelper::RegisterPeakShift()
{
    RegisterPeakShiftTask();
    UnRegisterBackgroundICS();
}

} // namespace Norvik::AmporaBackgroundTask::Helpers
