// The background tasks' class for intelligent charging and hibernate. A task
// makes one per run; what outlives the run lives in the settings stores, the
// firmware, the task registrations and the flags of ICSConstants.
//
// By concern (one source file each):
//   ICSHelperSchedules.cpp    settings, the two firmware weeks, the checks,
//                             DelayICS, CheckIfSchedulersAreDisabled, battery
//   ICSHelperWeekEdits.cpp    blanking the week, moving today's start
//   ICSHelperRegistration.cpp the start-delay tasks and the task-set swap
//   ICSHelperEnginePipe.cpp   the engine pipe "ICS_Communicator"
//   ICSHelperToasts.cpp       toasts and the power-state check
//
// Error contract: the week reads and writes, the pipe senders and the
// scheduled toast never fail their caller (errors are logged or written to
// standard output); DelayICS and CheckIfSchedulersAreDisabled pass errors on
// through their tasks, and their callers that do not wait run them through
// FireAndForget. The registration operations (but UnRegisterBackgroundICS)
// and the immediate toast throw platform errors.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/LocalTime.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PowerControlRecords.h"
#include "Platform/async/Task.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

class ICSHelper {
public:
    // --- Settings ---
    static std::string GetSettings(std::optional<std::string_view> key);
    static void SetSettings(std::optional<std::string_view> key, Platform::ApplicationDataValue value);

    // --- The firmware weeks (never fail towards the caller) ---
    Platform::Task<void> GetPowerValue();
    Platform::Task<void> GetPowerValueIHS();
    Platform::Task<void> SetPowerValueForICS();
    Platform::Task<void> SetPowerValueForIHS();

    // Whether the charging week in the firmware has any time.
    Platform::Task<bool> CheckIfICSIsSet();
    // Today's selected start moved to 30 minutes from now, written, and the
    // repeating delay task armed.
    Platform::Task<void> DelayICS();
    // With the user's switch off: both weeks blanked, the engine told, the
    // task sets swapped back to the peak-shift notifier.
    Platform::Task<void> CheckIfSchedulersAreDisabled();

    static LocalTime AddTimeFromNow(LocalTime time);
    // Percent of all batteries together, halves to even; -1 when unknown.
    static double GetBatteryPercentage();
    static bool IsACPowerConnected();

    // --- Week edits ---
    void SetCurrentObjectWhenIntelligentSchedulerDisabled();
    void SetCurrentObjectForDelay(const std::string& time);

    // --- Task registration ---
    void RegisterECStartTimeMonitoringBGTasks(std::int32_t minutes);
    static void RegisterECDelayTimeMonitoringBGTasks();
    void UnregisterECMonitoringBGTasks();
    static void RegisterPeakShiftTask();
    static void UnRegisterBackgroundICS();
    void RegisterPeakShift();

    // --- The engine pipe ---
    Platform::Task<void> CreateNamedPipeClient();
    void CreateNamedPipeClientOnDisablingICS();
    static void ICSResetNamedPipeClient();

    // --- Toasts and the power-state check ---
    void DisplayNotificationICS(const std::string& title, const std::string& text);
    void ScheduledNotificationICS(LocalTime deliveryTime, const std::string& text, const std::string& tag,
                                  const std::string& identifier);
    void UnScheduledNotificationICS(const std::string& identifier);
    static LocalTime SubtractTimeFromStart(LocalTime start);
    Platform::Task<void> ShowICSIsLimitingBatteryNotificationWhenPowerChanged();

    // The week last read (charging or hibernate), edited in place.
    std::optional<PowerControlICS::Data> currentData;
    // The engine's last reply to "-enable".
    std::string jsonfromWin32;
    std::optional<PowerControlICS::GetIntelligentChargeSchedulerOutput> GetPeakValue;
    std::optional<PowerControlICS::SetIntelligentSchedulerTimesInput> SetPeakValueForICS;
    std::optional<PowerControlICS::GetIntelligentHibernateTimesOutput> GetPeakValueIHS;
    std::optional<PowerControlICS::SetIntelligentHibernateTimesInput> SetPeakValueForIHS;
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
