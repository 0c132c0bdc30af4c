// The library's named texts and numbers: setting names, local-settings keys
// shared with the pages and background tasks, task names and entry points,
// analytics names, battery health manager texts, messages and defaults.
#pragma once

#include <cstdint>
#include <string_view>

namespace Norvik::AmporaClientLibrary {

// The members are static and constexpr, so they are used as PowerConstants::Name without an
// instance, and the views point at literals that live for the whole run. An interface that takes
// std::string needs an explicit copy, as in std::string(PowerConstants::KOVAIHSCommand). The texts
// are matched at run time by settings, firmware or the system, so the compiler does not notice
// when one side of such a match is edited.
struct PowerConstants {
    // GetPowerValue sends this through ServiceGetKrel and parses the reply as one of two record
    // types, depending on the road the call takes.
    static constexpr std::string_view Peakshiftcommand = "PowerControl.PeakShift";
    // GetPowerValueForICS sends this one and GetPowerValueForIHS the next; the two replies have
    // different record types, yet both weeks end up in the view model's currentData.
    static constexpr std::string_view IntelligentSchedulerCommand = "PowerControl.IntelligentChargeScheduler";
    static constexpr std::string_view KOVAIHSCommand = "PowerControl.IntelligentHibernateTimes";
    static constexpr std::string_view CheckKOVAIHSCommand = "PowerControl.KOVAIHSSupport";
    static constexpr std::string_view Batteryswitchthreshold = "PowerControl.BatterySwitchThreshold";
    static constexpr std::string_view BatteryChargeControlcommand = "PowerControl.BatteryChargeControl";
    // Differs from the command above only in its prefix, F10Setting instead of PowerControl, so
    // the two must not be swapped.
    static constexpr std::string_view BatteryChargeControlKrelcommand = "F10Setting.BatteryChargeControl";
    static constexpr std::string_view DeviceModeCommand = "PowerControl.DeviceMode";
    static constexpr std::string_view BatteryInfocommand = "PowerControl.BatteryInfo";
    static constexpr std::string_view Batterychargecommand = "PowerControl.BatteryChargeInfo";
    static constexpr std::string_view BatteryChemistrycommand = "PowerControl.BatteryChemistry";
    static constexpr std::string_view SystemControlFeatureByteCommand = "PowerControl.SystemControlFeatureByte";
    static constexpr std::string_view SystemBoardIdCommand = "PowerControl.SystemBoardId";
    // This text and BatteryInfocommandKREL are the same, "Battery.Info", so a comparison cannot
    // tell the two apart. BatteryInfocommand is a different command, with the PowerControl prefix.
    static constexpr std::string_view Batterycommand = "Battery.Info";
    static constexpr std::string_view BatteryInfocommandKREL = "Battery.Info";

    // The local setting the in-process dispatch writes with the device-mode read.
    static constexpr std::string_view SystemControlSupported = "SystemControl_Supported";

    // The stored key is the text, whose spelling and capitals differ from the member's name;
    // correcting the text would cut the link to values already saved.
    static constexpr std::string_view Ispeakenbaled = "IsPeakenabled";
    // Same text as ChargeSettingKeys::PeakShiftEnabled, under which the charge-mode view model
    // writes "true" or "false". The two must stay equal, or their users would look at different
    // settings.
    static constexpr std::string_view peakShiftEnabled = "PeakShift_Enabled";
    // Same text as ChargeSettingKeys::ICSChanged, so an edit here has to be made there too.
    static constexpr std::string_view icsChanged = "ICSChanged";
    static constexpr std::string_view currentSelectedDeviceMode = "CurrentSelectedDeviceMode";

    // These three are separate from ICS_ToggleStatus, the key under which the view model keeps its
    // own on or off state.
    static constexpr std::string_view icsToggleOn = "ICSToggleON";
    static constexpr std::string_view icsToggleOff = "ICSToggleOFF";
    static constexpr std::string_view icsToggleDisabled = "ICSToggleDisabled";

    // A text, not a bool: it has to be compared with another text, and "True" would not match it
    // without lowering the case first.
    static constexpr std::string_view IsPrivacySetting = "true";
    static constexpr std::string_view Enabled = "Enabled";
    static constexpr std::string_view Disabled = "Disabled";

    // Both defaults are 24-hour texts and together give a three-hour window, from 17:00 to 20:00.
    static constexpr std::string_view Defaultstart = "17:00";
    static constexpr std::string_view Defaultstop = "20:00";
    // Patterns in the .NET notation: a single h or H gives the hour without a leading zero, and mm
    // keeps two digits. Five past five in the afternoon becomes "5:05 PM" with this one and
    // "17:05" with the next.
    static constexpr std::string_view TwelveHourNonzero = "h:mm tt";
    static constexpr std::string_view TwnetyfourHourNonzero = "H:mm";
    // The day names are fixed English words and do not follow the display language, so they suit
    // matching rather than localized output.
    static constexpr std::string_view Propertysunday = "Sunday";
    static constexpr std::string_view Propertymonday = "Monday";
    static constexpr std::string_view Propertytuesday = "Tuesday";
    static constexpr std::string_view Propertywednesday = "Wednesday";
    static constexpr std::string_view Propertythursday = "Thursday";
    static constexpr std::string_view Propertyfriday = "Friday";
    static constexpr std::string_view Propertysaturday = "Saturday";

    // These messages are fixed English texts, unlike the toast lines that
    // DisplayNotificationICSException takes from the resources.
    static constexpr std::string_view Validpeakerrorid = "Please select a valid Charging Scheduler time interval";
    static constexpr std::string_view Timeintervalnoneid = "Please select a atleast one time interval";
    static constexpr std::string_view Krelsignerror = "The calling process is not signed by Norvik.";
    static constexpr std::string_view Norvikmachinecheckerror = "Not an Norvik Machine.";

    // Besides being one of the let-Norvik texts, this is the fallback SetNorvikinBIOS writes when
    // HealthManagerValue knows no text for the current biosType. Wording and capitals differ from
    // the cq2 and cq3 texts, which are equal to each other.
    static constexpr std::string_view letNorvikData = "Let Norvik manage my battery charging";
    static constexpr std::string_view letNorvikDatacq2 = "Let Norvik Manage My Battery Health";
    static constexpr std::string_view letNorvikDatacq3 = "Let Norvik Manage My Battery Health";
    // The three maximize texts all differ, so a text from one option set is not equal to that of
    // another.
    static constexpr std::string_view maxHealthData = "Maximize my battery health";
    static constexpr std::string_view maxHealthDatacq2 = "Maximize Battery Health";
    static constexpr std::string_view maxHealthDatacq3 = "Maximize Battery Health Management";
    // The three minimize texts are identical, so this value alone does not reveal which option set
    // it came from.
    static constexpr std::string_view minHealthDatacq1 = "Minimize Battery Health Management";
    static constexpr std::string_view minHealthDatacq2 = "Minimize Battery Health Management";
    static constexpr std::string_view minHealthDatacq3 = "Minimize Battery Health Management";

    // An entry point is the full name of the task's class, namespace included, which Windows looks
    // up when the trigger fires. Renaming the class without changing the text still compiles, but
    // the task can then no longer be started.
    static constexpr std::string_view BackgroundTaskEntryPoint = "Norvik.AmporaBackgroundTask.TilePushUpdateService";
    static constexpr std::string_view DCBackgroundTaskEntryPoint =
        "Norvik.AmporaBackgroundTask.MonitorDataCollectionActivity";
    static constexpr std::string_view SessionConnectedEntryPoint =
        "Norvik.AmporaBackgroundTask.SessionConnectedBackgroundTask";
    static constexpr std::string_view MonitorICSTimeZoneChangeEntryPoint =
        "Norvik.AmporaBackgroundTask.MonitorICSTimeZoneChangeEntryPoint";
    static constexpr std::string_view MonitorICSPowerStateChangeEntryPoint =
        "Norvik.AmporaBackgroundTask.MonitorICSPowerStateChange";
    static constexpr std::string_view OLEDBackgroundTaskEntryPoint = "Norvik.AmporaBackgroundTask.OLEDBackgroundTask";
    static constexpr std::string_view StartECDelayProcessEntryPoint = "Norvik.AmporaBackgroundTask.StartECDelayProcess";
    static constexpr std::string_view DelayECStartupIfUserPresentEntryPoint =
        "Norvik.AmporaBackgroundTask.DelayECStartupIfUserPresent";
    static constexpr std::string_view ICSServiceEntryPoint = "Norvik.AmporaBackgroundTask.ICSService";

    // The peak-shift notifier's names are the background tasks' own, so the
    // library and the tasks register one notifier, not two.
    static constexpr std::string_view BatteryTriggeredTaskName = "BatteryTriggeredVeskNotificationService";
    static constexpr std::string_view TimeTriggeredTaskName = "TimeTriggeredVeskNotificationService";
    static constexpr std::string_view UserLoginTriggeredTaskName = "UserLoginTriggeredVeskNotificationService";
    // Registered tasks are found again by name. Changing one of these texts would leave the old
    // registration in place beside the new one, unless the old name is kept for removal as the
    // Legacy names are.
    static constexpr std::string_view ApplicationTriggerICSTaskName = "ApplicationTriggeredICSService";
    static constexpr std::string_view DataCollectionMonitoringTaskName = "DataCollectionMonitoringTask";
    static constexpr std::string_view ChargeTimeMonitoringTaskName = "ChargeTimeMonitoringTaskName";
    static constexpr std::string_view ICSTimeZoneTaskName = "ICSTimeZoneTaskName";
    static constexpr std::string_view ICSPowerStateChanged = "ICSPowerStateChanged";
    static constexpr std::string_view DelayECStartupIfUserPresent = "DelayECStartupIfUserPresent";
    static constexpr std::string_view StartECDelayProcessTaskName = "StartECDelayProcessTask";
    static constexpr std::string_view SessionConnectedTriggeredTaskName = "SessionConnectedTriggeredTaskName";
    static constexpr std::string_view OLEDTaskName = "OLEDBackgroundTask";
    // The notifier's names of earlier versions: registrations outlive the
    // program, so tasks left under them are removed, not run beside the new ones.
    static constexpr std::string_view LegacyBatteryTriggeredTaskName = "BatteryTriggeredPMNotificationService";
    // The legacy names have PM where the current ones have Vesk; the rest of each text is the
    // same.
    static constexpr std::string_view LegacyTimeTriggeredTaskName = "TimeTriggeredPMNotificationService";
    static constexpr std::string_view LegacyUserLoginTriggeredTaskName = "UserLoginTriggeredPMNotificationService";
    // Periods of the time-triggered rows, in minutes.
    static constexpr std::uint32_t DailyTaskMinutes = 1440;
    // Windows refuses a time trigger with a period shorter than 15 minutes, so this is a floor and
    // cannot be lowered.
    static constexpr std::uint32_t MinimumTimeTriggerMinutes = 15;

    // Held as text although it looks like a number, so it is to be compared with a string.
    static constexpr std::string_view SystemControlEventDataError = "99";
    static constexpr std::string_view SystemBiosEventData = "SystemBiosEventData";

    static constexpr std::string_view NorvikAmpora = "Norvik Ampora";
    static constexpr std::string_view AnalyticsEventCategory = "Status";
    static constexpr std::string_view AnalyticsEventType = "Config";
    static constexpr std::string_view AnalyticsPeakWindow = "PeakWindow";
    static constexpr std::string_view AnalyticsAppState = "AppState";
    static constexpr std::string_view AnalyticsChargingThresh = "ChargingThresh";
    static constexpr std::string_view AnalyticsAllDays = "AllDays";

    static constexpr int MinimumBatteryThreshold = 15;
    static constexpr double Minimum = 0.0;
    // On this scale a time of day is hours times 60 plus minutes: 17:30 is 17 * 60 + 30 = 1050.
    // That is not the hours-dot-minutes encoding of the schedule editor, where the same time is
    // 17.3.
    static constexpr double Maximum = 1440.0; // minutes in a day
    static constexpr double Defaultrangemin = 5.0;
    static constexpr double Defaultrangemax = 10.0;
    // Matches the seven day names above, Sunday to Saturday.
    static constexpr int WeekDays = 7;
    static constexpr int SystemControlEventId = 34;
};

} // namespace Norvik::AmporaClientLibrary
