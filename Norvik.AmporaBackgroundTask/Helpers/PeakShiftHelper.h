// The peak-shift notifier: compares the firmware's peak-shift window of today
// with today's day record in the local settings, the current minute and the
// AC switch-back threshold, gives, schedules or withdraws the start and end
// notices (toast and live tile), stores the firmware's window as today's
// record and, once a month with the user's consent, sends the heartbeat
// event. Without the in-process road a reduced pass works from the stored
// record alone.
//
// By concern (one source file each):
//   PeakShiftHelper.cpp        the run, the two passes, the week read
//   PeakShiftNotifications.cpp the toasts and tile of the notices
//   PeakShiftHeartbeat.cpp     consent and the monthly event
//
// Day record: a composite value under the English weekday name with
// "starttime", "endtime" ("HH:mm") and the marks "startnotified",
// "endnotified". Times of a pass are minutes of today.
//
// Error contract: each pass and the week read catch every failure and write
// it to the console output; what was stored before stays stored. The
// notification operations pass platform refusals on to their pass. The
// analytics steps of EntryMethod pass their errors to the task's guard.
//
// The class-wide values (threshold, new threshold, battery level, the road
// flag) are shared by every run of the process; each is one atomic value.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/LocalTime.h"
#include "Norvik.AmporaBackgroundTask/Helpers/PowerControlRecords.h"
#include "Norvik.Analytics/Session/AnalyticsSession.h"
#include "Norvik.Zodado.Client/krel/PowerControl.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask::Helpers {

class PeakShiftHelper {
public:
    using KrelPowerControl = Zodado::Client::SDKs::KrelSDK::Commands::PowerControl;

    // Notice kinds of BatterySendNotification.
    static constexpr std::int32_t StartNow = 0;
    static constexpr std::int32_t EndNow = 1;
    static constexpr std::int32_t StartScheduled = 2;
    static constexpr std::int32_t EndScheduled = 3;

    static constexpr std::string_view StartTag = "KOVAToastSrt";
    static constexpr std::string_view EndTag = "KOVAToastEnd";
    static constexpr std::string_view StartId = "KOVAToast111";
    static constexpr std::string_view EndId = "KOVAToast222";
    static constexpr std::string_view TileTagPrefix = "KOVATile";
    static constexpr std::string_view LaunchPage = "HamHomePage.xaml";
    static constexpr std::string_view TileImage = "Assets/Square71x71Logo.png";
    static constexpr std::string_view StartResourceKey = "InChargingScheduler";
    static constexpr std::string_view EndResourceKey = "EndChargingScheduler";
    static constexpr std::string_view StartFallbackText = "In Charging Scheduler";
    static constexpr std::string_view EndFallbackText = "Charging Scheduler Ended";
    static constexpr std::string_view AnalyticsAppName = "Norvik Ampora";

    PeakShiftHelper();

    // --- The run and its passes (PeakShiftHelper.cpp) ---
    void EntryMethod();
    void ValidateTileAndNotification();
    void ValidateTileAndNotificationKREL();
    void GetPowerValue();
    void RemovePreviousNotified();
    void ClearPreviousNotified();

    // --- Notices (PeakShiftNotifications.cpp) ---
    void BatterySendNotification(std::int32_t kind, std::optional<LocalTime> time);
    void ScheduledNotification(const std::string& text, std::optional<LocalTime> time, std::string_view tag,
                               std::string_view id);
    void ScheduledTitleUpdate(const std::string& text, std::optional<LocalTime> time);
    static void RemoveScheduledNotifications();
    static std::string ResourceText(std::string_view key);

    // --- Heartbeat (PeakShiftHeartbeat.cpp) ---
    void StartAnalyticsSession();
    bool ConsentPermissionCheck();
    void ValidateHeartBeat();

    std::optional<Platform::ApplicationDataCompositeValue> dayRecord;
    Platform::ApplicationDataContainer localSettings{Platform::ApplicationDataLocality::Local};
    LocalTime currentTime{};
    std::optional<PowerControl::Data> peakSchedule;
    std::optional<std::string> heartbeatStamp;
    std::shared_ptr<Analytics::Session::IAnalyticsSession> analyticsSession;
    std::int32_t retCode = 0;
    std::optional<PowerControl::GetPeakShiftTimesOutput> GetPeakValue;

    static inline std::atomic<std::uint32_t> thresholdValue{0};
    static inline std::atomic<std::uint32_t> newThresholdValue{0};
    static inline std::atomic<std::uint32_t> batteryPercent{0};
    static inline std::atomic<bool> IsBraxisAccess{false};
    static inline std::atomic<std::shared_ptr<KrelPowerControl>> braxisPowerInstance;

    // The English name of a weekday number, Sunday = 0.
    static std::string_view WeekdayName(int dayOfWeek);
    // Today at the clock's current hour and minute, seconds zero.
    static LocalTime CurrentMinute();

private:
    // Stores dayRecord under today's weekday name.
    void StoreDayRecord();
    bool batteryPresent_ = true;
};

} // namespace Norvik::AmporaBackgroundTask::Helpers
