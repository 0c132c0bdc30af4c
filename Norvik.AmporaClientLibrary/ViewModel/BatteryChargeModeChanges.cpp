// The four charge-mode selections: the firmware's battery health manager
// value, the peak-shift week switched off, and intelligent charging switched
// off or on, leaving the state the decision reads back as the chosen mode.
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"
#include "Norvik.AmporaClientLibrary/PowerConstants.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeSettings.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryHealthManagerValues.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

namespace Keys = ChargeSettingKeys;

// Reads the stored toggle, not the in-memory _intelligentChargeScheduler. Case is ignored, so
// "True" counts as on, while a text other than "true" counts as off.
bool ToggleIsOn()
{
    return Platform::ToLowerAscii(BatteryChargeViewModel::GetChargeSettings(Keys::ICSToggleStatus)) == "true";
}

// The option set's text, else the firmware's own value for the mode (no
// option set is known on the app-service road); none when it offers none.
std::optional<std::string> ValueToWrite(HealthManagerMode mode, std::int32_t biosType,
                                        const std::vector<std::string>& possibleValues)
{
    // The option set's text wins; the firmware's own list is searched only when biosType leads to
    // no text.
    if (auto value = HealthManagerValue(mode, biosType)) {
        return value;
    }
    return PossibleHealthManagerValue(mode, possibleValues);
}

} // namespace

// Reads the week, clears its values and writes the same week back, so the read has to come first.
// SetPowerKrel only starts the write, so the end of this task does not mean the firmware has taken
// the cleared week.
Platform::Task<void> BatteryChargeViewModel::PeakShiftSwitchOff()
{
    co_await GetPowerValue();
    Helpers::SetCurrentObjectValuesToNullForPeakShift(currentDataForPeakShift);
    SetPowerKrel();
}

void BatteryChargeViewModel::SetPowerKrel()
{
    const auto accesser = powerAccesser;
    // emplace builds a new Input, so nothing from an earlier write is carried into this one.
    accesser->SetPeakValue.Input.emplace().Data = currentDataForPeakShift;
    Platform::FireAndForget(accesser->SetPowerValue(), "BatteryChargeViewModel.SetPowerKrel");
}

Platform::Task<void> BatteryChargeViewModel::DisablePeakShift() { co_await PeakShiftSwitchOff(); }

// Moves to a worker thread before touching the firmware. The setting turns "false" after
// PeakShiftSwitchOff has returned, so an exception there leaves it "true" and the next attempt
// tries again.
Platform::Task<void> BatteryChargeViewModel::PeakShiftOffOnWorker()
{
    co_await Platform::resume_background();
    if (IsPeakShiftEnabled()) {
        co_await PeakShiftSwitchOff();
        SetSettings(Keys::PeakShiftEnabled, "false");
    }
}

// Peak shift goes off first, then HealthClicked writes the value; the Clicked methods skip that
// first step. An exception on the way is reported as false.
Platform::Task<bool> BatteryChargeViewModel::HealthSelection(bool maximize)
{
    try {
        co_await PeakShiftOffOnWorker();
        co_return co_await HealthClicked(maximize);
    } catch (...) {
    }
    co_return false;
}

Platform::Task<bool> BatteryChargeViewModel::HealthClicked(bool maximize)
{
    try {
        powerAccesser = std::make_shared<KRELAccess::PowerAccesser>();
        // The local pointer keeps this accesser alive and in use across the awaits, even if
        // another call replaces the member meanwhile.
        const auto accesser = powerAccesser;
        const auto value = ValueToWrite(maximize ? HealthManagerMode::Maximize : HealthManagerMode::Minimize, biosType,
                                        bhmPossibleValues);
        // Leaves before DataIn, intelligent charging or the firmware value is touched. When called
        // through HealthSelection, peak shift may already be off by now.
        if (!value) {
            co_return false;
        }
        DataIn = *value;
        // Intelligent charging is switched off before the firmware value changes. The result is
        // dropped, so the write below goes ahead even if switching off reports false.
        if ((isICSSupported || isIHSSupported) && ToggleIsOn()) {
            (void)co_await SetIntelligentChargeScheulerOff();
        }
        co_await accesser->SetBatteryChargeControl(*value);
        co_return true;
    } catch (...) {
    }
    co_return false;
}

Platform::Task<bool> BatteryChargeViewModel::SetMaximizeBatteryHealthSelection() { return HealthSelection(true); }
Platform::Task<bool> BatteryChargeViewModel::SetMinimizeBatteryHealthSelection() { return HealthSelection(false); }
Platform::Task<bool> BatteryChargeViewModel::MaximizeMyBatteryClicked() { return HealthClicked(true); }
Platform::Task<bool> BatteryChargeViewModel::MinimizeMyBatteryClicked() { return HealthClicked(false); }

Platform::Task<bool> BatteryChargeViewModel::SetNorvikinBIOS()
{
    // Everything the write needs is taken before it starts.
    const std::string value =
        HealthManagerValue(HealthManagerMode::LetNorvikManage, biosType).value_or(std::string(PowerConstants::letNorvikData));
    const auto accesser = powerAccesser;
    try {
        co_await accesser->SetBatteryChargeControl(value);
        co_return true;
    } catch (...) {
    }
    co_return false;
}

// Failure reaches the caller in two ways: a refused firmware value is thrown as SettingRefused,
// outside the try block, while an error in the later steps gives false.
Platform::Task<bool> BatteryChargeViewModel::SetLetNorvikManageMyBatterySelection()
{
    // The write first: a value the firmware did not take changes nothing else.
    // (A named task: this compiler mishandles a co_await inside a condition.)
    Platform::Task<bool> write = SetNorvikinBIOS();
    const bool taken = co_await std::move(write);
    if (!taken) {
        throw KRELAccess::SettingRefused("the firmware did not take the let-Norvik value");
    }
    try {
        if (IsPeakShiftEnabled()) {
            co_await DisablePeakShift();
            SetSettings(Keys::PeakShiftEnabled, "false");
        }
        // Without support or without Braxis the mode counts as set and the result is true.
        // Otherwise the result is that of the switch-on, which may write the same firmware value a
        // second time.
        if ((isICSSupported || isIHSSupported) && CheckIfBraxisAvailable()) {
            co_return co_await SetIntelligentChargeScheulerON();
        }
        co_return true;
    } catch (...) {
    }
    co_return false;
}

// Writes the same kind of firmware value as the let-Norvik mode. What sets the two apart is the
// PeakShift_Enabled setting, which GetCurrentBatteryModeSelection checks before it considers
// let-Norvik, returning 4.
Platform::Task<bool> BatteryChargeViewModel::SetYourBatterySchedulerSelection()
{
    try {
        const auto accesser = powerAccesser;
        const auto value = ValueToWrite(HealthManagerMode::LetNorvikManage, biosType, bhmPossibleValues);
        if (!value) {
            co_return false;
        }
        DataIn = *value;
        co_await accesser->SetBatteryChargeControl(*value);
        if ((isICSSupported || isIHSSupported) && ToggleIsOn()) {
            (void)co_await SetIntelligentChargeScheulerOff();
        }
        // The switch-off above swaps the tasks itself, but only when the toggle was on and no
        // exchange was pending, so the swap is done here for the other cases.
        UnRegisterBackgroundICS();
        RegisterPeakShiftTask();
        // Set last, so an exception in an earlier step leaves the previous value in place.
        SetSettings(Keys::PeakShiftEnabled, "true");
        co_return true;
    } catch (...) {
    }
    co_return false;
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
