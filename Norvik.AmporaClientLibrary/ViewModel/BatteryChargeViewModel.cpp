/*
 * Reads the charge state back from the firmware and the local settings and reduces it to one mode
 * number. GetCurrentBatteryModeSelection drives this: it fetches the battery health manager value,
 * rechecks what the device supports, brings the peak-shift setting and tasks in line with the
 * stored week, and then picks the mode. Each schedule is read by a GetPowerValue method that
 * leaves its week in a member, which the matching CheckIf method then searches for times. The
 * local settings are shared state that outlives the object, so several steps read them again after
 * an await instead of trusting an earlier value.
 */
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/XmlHelper.h"
#include "Norvik.AmporaClientLibrary/KRELAccess/AppServiceAccess.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeSettings.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryHealthManagerValues.h"
#include "Norvik.AmporaClientLibrary/ViewModel/LocalSettingText.h"
#include "Platform/core/ConsoleOutput.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/ApplicationDataContainer.h"

#include <stdexcept>

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

using Helpers::XmlHelper;
using KRELAccess::AppServiceAccess;
namespace Keys = ChargeSettingKeys;

// Lowering the case lets "True" and "true" count as the same stored answer.
std::string Lower(std::string_view key) { return Platform::ToLowerAscii(BatteryChargeViewModel::GetChargeSettings(key)); }

// The week of a reply record: its Output's Data; a nil reply or one without
// Output is an error.
template <class Reply>
auto WeekOf(const std::optional<Reply>& reply)
{
    if (!reply || !reply->Output) {
        throw std::runtime_error("the schedule reply has no Output");
    }
    return reply->Output->Data;
}

// Every day must hold its record and timespan, even after one with a time.
template <class Week>
bool AnyDayHoldsTime(const Week& week)
{
    bool any = false;
    Helpers::Records::ForEachDay(week, [&any](std::string_view, const auto& day) {
        if (!day || !day->Timespan) {
            throw std::runtime_error("the week lacks a day or its timespan");
        }
        any = any || day->Timespan->HoldsAnyTime();
    });
    return any;
}

} // namespace

// Support starts as false, in memory and in the settings, until CheckIfICSSupported has run. The
// list of possible values is copied from the accesser after it was asked for them, and stays
// available when HealthClicked replaces the accesser.
BatteryChargeViewModel::BatteryChargeViewModel()
{
    isICSSupported = false;
    SetSettings(Keys::ICSSupported, "false");
    powerAccesser = std::make_shared<KRELAccess::PowerAccesser>();
    powerAccesser->BiosBHMPossibleValues();
    bhmPossibleValues = powerAccesser->BHMPossibleValues;
}

std::string BatteryChargeViewModel::GetChargeSettings(std::string_view key) { return LocalSettingText(key, "false"); }

void BatteryChargeViewModel::SetSettings(std::string_view key, std::string value)
{
    // An empty key is ignored without an error.
    if (key.empty()) {
        return;
    }
    Platform::ApplicationData::LocalSettings().Insert(key, std::move(value));
}

bool BatteryChargeViewModel::IsPeakShiftEnabled() { return Lower(Keys::PeakShiftEnabled) == "true"; }

Platform::Task<bool> BatteryChargeViewModel::CheckIfICSSupported()
{
    const auto accesser = powerAccesser;
    co_await accesser->GetICSPlatformCheck();
    // The platform check's own result is not used here; the answer is taken from the local
    // setting, so the check has to finish first.
    isICSSupported = Lower(Keys::ICSSupported) == "true";
    co_return isICSSupported.load();
}

Platform::Task<bool> BatteryChargeViewModel::CheckIHSSupported()
{
    const auto accesser = powerAccesser;
    co_await accesser->GetIHSPlatformCheck();
    if (Lower(Keys::IHSSupported) != "true") {
        isIHSSupported = false;
        co_return false;
    }
    isIHSSupported = true;
    // The values are fetched only on a supporting device; the early return above skips this.
    co_await accesser->GetIHSValues();
    co_return true;
}

Platform::Task<void> BatteryChargeViewModel::GetPowerValueForICS()
{
    try {
        const std::string reply =
            co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::IntelligentSchedulerCommand));
        GetICSValue =
            XmlHelper::DeserializeFromXmlString<Helpers::PowerControlICS::GetIntelligentChargeSchedulerOutput>(reply);
        currentData = WeekOf(GetICSValue);
    } catch (const std::exception& error) {
        // A failed read is logged and not thrown, and currentData keeps its earlier content,
        // because it is assigned last.
        Platform::WriteConsoleLine(std::string("Exception in Get Power Vlaue For ICS ") + error.what());
    }
}

Platform::Task<void> BatteryChargeViewModel::GetPowerValueForIHS()
{
    try {
        const std::string reply =
            co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::KOVAIHSCommand));
        GetIHSValue =
            XmlHelper::DeserializeFromXmlString<Helpers::PowerControlICS::GetIntelligentHibernateTimesOutput>(reply);
        currentData = WeekOf(GetIHSValue);
    } catch (const std::exception& error) {
        Platform::WriteConsoleLine(std::string("Exception in Get Power Value For IHS ") + error.what());
    }
}

Platform::Task<void> BatteryChargeViewModel::GetPowerValue()
{
    try {
        // Taken before the await, so the reply is parsed by the road chosen at the start even if
        // the flag changes while the call is under way.
        const bool inProcess = IsBraxisAccess;
        const std::string reply =
            co_await AppServiceAccess::Instance().ServiceGetKrel(std::string(PowerConstants::Peakshiftcommand));
        if (inProcess) {
            GetPeakValue = XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutput>(reply);
            currentDataForPeakShift = WeekOf(GetPeakValue);
        } else {
            GetPeakValueKrel =
                XmlHelper::DeserializeFromXmlString<Helpers::PowerControl::GetPeakShiftTimesOutputKrel>(reply);
            currentDataForPeakShift = WeekOf(GetPeakValueKrel);
        }
    } catch (...) {
        IsValidationFailure = 10;
    }
}

// Refreshes currentData as a side effect. An empty week gives false, but a week that lacks a day
// or a timespan makes AnyDayHoldsTime throw.
Platform::Task<bool> BatteryChargeViewModel::CheckIfICSIsSet()
{
    co_await GetPowerValueForICS();
    co_return currentData && AnyDayHoldsTime(*currentData);
}

Platform::Task<bool> BatteryChargeViewModel::CheckIfIHSIsSet()
{
    co_await GetPowerValueForIHS();
    co_return currentData && AnyDayHoldsTime(*currentData);
}

Platform::Task<bool> BatteryChargeViewModel::CheckIfPeakShiftIsSet()
{
    co_await GetPowerValue();
    co_return currentDataForPeakShift && AnyDayHoldsTime(*currentDataForPeakShift);
}

// The week decides and the setting follows. With a time in the week, the peak-shift task replaces
// the charging task and the setting becomes "true"; without one, a leftover "true" becomes "false"
// and the tasks are not touched.
Platform::Task<void> BatteryChargeViewModel::VerifyIfPeakShiftWasSet()
{
    const bool enabled = IsPeakShiftEnabled();
    const bool set = co_await CheckIfPeakShiftIsSet();
    if (set) {
        UnRegisterBackgroundICS();
        RegisterPeakShiftTask();
        if (!enabled) {
            SetSettings(Keys::PeakShiftEnabled, "true");
        }
    } else if (enabled) {
        SetSettings(Keys::PeakShiftEnabled, "false");
    }
}

// The two checks run in sequence on a worker thread; their results are dropped because they are
// also kept in isICSSupported and isIHSSupported.
Platform::Task<void> BatteryChargeViewModel::RecheckSupportOnWorker()
{
    co_await Platform::resume_background();
    (void)co_await CheckIfICSSupported();
    (void)co_await CheckIHSSupported();
}

Platform::Task<void> BatteryChargeViewModel::SwitchOnOnWorker()
{
    co_await Platform::resume_background();
    (void)co_await SetIntelligentChargeScheulerON();
}

Platform::Task<void> BatteryChargeViewModel::IntelligentChargingFollowUp()
{
    // Still "false" means no switch-on has been recorded yet, so charging is switched on now. That
    // writes "true" here, and later runs go on to the checks below.
    if (Lower(Keys::ICSChanged) == "false") {
        co_await SwitchOnOnWorker();
        co_return;
    }
    const bool icsSet = isICSSupported && co_await CheckIfICSIsSet();
    const bool ihsSet = isIHSSupported && co_await CheckIfIHSIsSet();
    // One schedule holding a time is enough to treat intelligent charging as active and to bring
    // tasks and settings in line with it.
    if (icsSet || ihsSet) {
        UnRegisterBackgroundPeakShiftTask();
        RegisterICSTask();
        SetSettings(Keys::ICSToggleStatus, "true");
        SetSettings(Keys::DataCollectionDone, "MoreThanOnce");
        SetSettings(Keys::PeakShiftEnabled, "false");
        co_return;
    }
    const std::string collection = GetChargeSettings(Keys::DataCollectionDone);
    // No schedule is set yet, but the toggle is on and data collection has not finished, so the
    // charging task must stay. "false" matches in any case, "Never" only as written; with
    // "MoreThanOnce" the else branch brings the peak-shift task back.
    if (Lower(Keys::ICSToggleStatus) == "true" &&
        (Platform::ToLowerAscii(collection) == "false" || collection == "Never")) {
        UnRegisterBackgroundPeakShiftTask();
        RegisterICSTask();
    } else {
        UnRegisterBackgroundICS();
        RegisterPeakShiftTask();
    }
    SetSettings(Keys::PeakShiftEnabled, "false");
}

// Returns 0 for maximize, 1 for minimize, 2 for let-Norvik, 3 for let-Norvik with intelligent
// charging on, 4 for peak shift, and 5 when no mode fits or an error occurs. The order of the
// tests matters: a maximize value gives 0 even while PeakShift_Enabled is "true".
Platform::Task<std::int32_t> BatteryChargeViewModel::GetCurrentBatteryModeSelection()
{
    try {
        const auto accesser = powerAccesser;
        co_await accesser->GetBatteryChargeControlDetails();
        if (CheckIfBraxisAvailable()) {
            // An empty reply is still a value: the peak-shift resync below runs for it.
            data = accesser->BatteryControlValue;
            biosType = accesser->biosType;
            co_await RecheckSupportOnWorker();
        } else if (IsValidationFailure != 6) {
            data = accesser->BatteryControlValueKREL;
        }
        if (data) {
            co_await VerifyIfPeakShiftWasSet();
            // Read after the resync, which may just have changed the setting. The follow-up runs
            // only for let-Norvik without peak shift, on a device that supports one of the two
            // schedules.
            if (Lower(Keys::PeakShiftEnabled) == "false" && IsHealthManagerValue(HealthManagerMode::LetNorvikManage, *data) &&
                CheckIfBraxisAvailable() && (isICSSupported || isIHSSupported)) {
                co_await IntelligentChargingFollowUp();
            }
        }
        if (data && IsHealthManagerValue(HealthManagerMode::Maximize, *data)) {
            co_return 0;
        }
        if (data && IsHealthManagerValue(HealthManagerMode::Minimize, *data)) {
            co_return 1;
        }
        if (IsPeakShiftEnabled()) {
            co_return 4;
        }
        if (!data || !IsHealthManagerValue(HealthManagerMode::LetNorvikManage, *data)) {
            co_return 5;
        }
        // The toggle is read here, after the follow-up, so a switch-on made there already shows as
        // 3.
        co_return Lower(Keys::ICSToggleStatus) == "true" ? 3 : 2;
    } catch (...) {
        co_return 5;
    }
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
