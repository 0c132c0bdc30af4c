// The charge manager page's view model: which battery charge mode is in force
// (the firmware's battery health manager value, the intelligent charge,
// hibernate and peak-shift weeks, and the local settings shared with the
// background tasks), the four mode selections, and switching intelligent
// charging on and off.
//
// The page takes the support checks, the maker-managed selection and the
// switches synchronously on its UI thread, so nothing here waits for that
// thread. Writes started and not awaited hold only the accessor, run detached
// and report nothing; the view model may go while they run. Awaited
// operations must not outlive the view model (the page awaits them).
//
// Errors: the decision answers 5 on any error; the selections and switches
// answer false (maximize and minimize also when the firmware did not take
// the value), except that the let-Norvik selection fails with
// KRELAccess::SettingRefused when the firmware did not take its value, having
// changed nothing else; the readers never fail, the "is set" checks fail on a
// week that lacks a day or its timespan.
#pragma once

#include "Norvik.AmporaClientLibrary/Helpers/PowerControl/PeakShiftRecords.h"
#include "Norvik.AmporaClientLibrary/Helpers/PowerControlICS/IntelligentScheduleRecords.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/PowerAccesser.h"
#include "Norvik.AmporaClientLibrary/ViewModel/CommonViewModel.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Norvik::AmporaClientLibrary::ViewModel {

class BatteryChargeViewModel : public CommonViewModel {
public:
    // Reads the firmware's possible health manager values before it returns.
    BatteryChargeViewModel();

    // --- State ---
    std::optional<Helpers::PowerControlICS::Data> currentData;
    std::optional<Helpers::PowerControl::Data> currentDataForPeakShift;
    std::optional<Helpers::PowerControlICS::GetIntelligentChargeSchedulerOutput> GetICSValue;
    std::optional<Helpers::PowerControlICS::GetIntelligentHibernateTimesOutput> GetIHSValue;
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutput> GetPeakValue;
    std::optional<Helpers::PowerControl::GetPeakShiftTimesOutputKrel> GetPeakValueKrel;
    std::optional<std::string> DataIn;
    std::atomic<bool> isICSSupported{false};
    std::atomic<bool> isIHSSupported{false};
    std::optional<std::string> data;
    std::shared_ptr<void> accessibilitySettings;
    std::int32_t biosType = 0;
    // The firmware's possible health manager values, read at construction.
    std::vector<std::string> bhmPossibleValues;

    // --- Local settings ---
    // The setting's text as stored; "false" for an empty or missing key.
    // (Named apart from CommonViewModel::GetSettings, which gives "False".)
    static std::string GetChargeSettings(std::string_view key);
    // No key writes nothing.
    static void SetSettings(std::string_view key, std::string value);
    // "PeakShift_Enabled", lower-cased, is "true".
    static bool IsPeakShiftEnabled();

    // --- Support checks ---
    Platform::Task<bool> CheckIfICSSupported();
    Platform::Task<bool> CheckIHSSupported();

    // --- Schedule readers (never fail; a failed read keeps the last week) ---
    Platform::Task<void> GetPowerValueForICS();
    Platform::Task<void> GetPowerValueForIHS();
    // A failed read sets the validation status to 10.
    Platform::Task<void> GetPowerValue();
    Platform::Task<bool> CheckIfICSIsSet();
    Platform::Task<bool> CheckIfIHSIsSet();
    Platform::Task<bool> CheckIfPeakShiftIsSet();
    Platform::Task<void> VerifyIfPeakShiftWasSet();

    // --- The decision: 0 maximize, 1 minimize, 2 maker-managed, 3 with
    // intelligent charging, 4 own schedule, 5 none ---
    Platform::Task<std::int32_t> GetCurrentBatteryModeSelection();

    // --- Mode selections (BatteryChargeModeChanges.cpp) ---
    Platform::Task<bool> SetMaximizeBatteryHealthSelection();
    Platform::Task<bool> SetMinimizeBatteryHealthSelection();
    Platform::Task<bool> SetLetNorvikManageMyBatterySelection();
    Platform::Task<bool> SetYourBatterySchedulerSelection();
    Platform::Task<bool> MaximizeMyBatteryClicked();
    Platform::Task<bool> MinimizeMyBatteryClicked();
    // Writes the maker-managed value; true when the firmware took it. Never fails.
    Platform::Task<bool> SetNorvikinBIOS();
    Platform::Task<void> DisablePeakShift();
    // Starts the peak-shift write of currentDataForPeakShift, detached.
    void SetPowerKrel();

    // --- Intelligent charging switches (BatteryChargeSwitches.cpp) ---
    Platform::Task<bool> SetIntelligentChargeScheulerON();
    Platform::Task<bool> SetIntelligentChargeScheulerOff();
    // The engine took "-sanity"; otherwise the failure toast is shown.
    static bool IsICSServiceRunning();
    // Sends "-disable"; never fails.
    static Platform::Task<void> CreateNamedPipeClientOnDisablingICS();
    Platform::Task<void> ICSPowerValues();
    Platform::Task<void> IHSPowerValues();
    // Start the week write of currentData, detached; nothing without a week.
    void SetPowerKrelForICS();
    void SetPowerKrelForIHS();
    // Removes every scheduled toast whose id is exactly `id`.
    static void UnScheduledNotificationICS(std::string_view id);
    static void DisplayNotificationICSException();

    bool IntelligentChargeScheduler() const { return _intelligentChargeScheduler; }

private:
    Platform::Task<void> PeakShiftSwitchOff();
    Platform::Task<bool> HealthSelection(bool maximize);
    Platform::Task<bool> HealthClicked(bool maximize);
    Platform::Task<void> RecheckSupportOnWorker();
    Platform::Task<void> SwitchOnOnWorker();
    Platform::Task<void> IntelligentChargingFollowUp();
    Platform::Task<void> PeakShiftOffOnWorker();

    std::atomic<bool> _intelligentChargeScheduler{false};
};

} // namespace Norvik::AmporaClientLibrary::ViewModel
