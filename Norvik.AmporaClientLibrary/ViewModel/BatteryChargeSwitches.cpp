// Switching intelligent charging on and off: the engine probe, the firmware's
// maker-managed value, the task swap, and the hand-over to the background
// data collection through "IsCommunicationOngoing".
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeViewModel.h"

#include "Norvik.AmporaClientLibrary/Helpers/BackgroundHelper.h"
#include "Norvik.AmporaClientLibrary/Helpers/ICSEnginePipe.h"
#include "Norvik.AmporaClientLibrary/Helpers/SupportPageLink.h"
#include "Norvik.AmporaClientLibrary/Helpers/WeekScheduleClearing.h"
#include "Norvik.AmporaClientLibrary/ViewModel/BatteryChargeSettings.h"
#include "Platform/async/FireAndForget.h"
#include "Platform/core/Text.h"
#include "Platform/winrt/NotificationContent.h"
#include "Platform/winrt/ResourceLoader.h"
#include "Platform/winrt/ToastNotifications.h"

namespace Norvik::AmporaClientLibrary::ViewModel {

namespace {

namespace Keys = ChargeSettingKeys;
using Helpers::ICSEnginePipe;

// Only "false", in whatever case, means idle; another text is taken as an exchange still pending.
bool CommunicationIsIdle()
{
    return Platform::ToLowerAscii(BatteryChargeViewModel::GetChargeSettings(Keys::IsCommunicationOngoing)) == "false";
}

// Sends one command; false when the engine could not take it.
bool SendToEngine(std::string_view command)
{
    try {
        (void)ICSEnginePipe::Exchange(command, false, Helpers::CommandNotice::Announced);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

// The result tells whether intelligent charging counts as on. On success IsCommunicationOngoing
// stays "true", because the background exchange still has to follow.
Platform::Task<bool> BatteryChargeViewModel::SetIntelligentChargeScheulerON()
{
    // Records that this call set the pending mark, so the cleanup at the end does not clear a mark
    // set by someone else.
    bool handedOver = false;
    try {
        // IntelligentChargingFollowUp switches charging on by itself while this setting is
        // "false"; writing "true" stops it from doing so again.
        SetSettings(Keys::ICSChanged, "true");
        _intelligentChargeScheduler = true;
        SetSettings(Keys::ICSToggleStatus, "true");
        // With an exchange pending, the toggle is already marked on and the call ends here with
        // true: no engine probe, firmware write or task swap.
        if (!CommunicationIsIdle()) {
            co_return true;
        }
        if (!IsICSServiceRunning()) {
            _intelligentChargeScheduler = false;
            co_return false;
        }
        // Marked before the first await, so a second call arriving during the firmware write finds
        // the exchange pending and returns early.
        SetSettings(Keys::IsCommunicationOngoing, "true");
        handedOver = true;
        Platform::Task<bool> write = SetNorvikinBIOS();
        const bool taken = co_await std::move(write);
        if (taken) {
            // The peak-shift task goes before the charging task comes, and the signal is sent
            // last, once that task is registered.
            UnRegisterBackgroundPeakShiftTask();
            RegisterICSTask();
            Helpers::BackgroundHelper::SignalBackgroundTask();
            SetSettings(Keys::ICSToggleStatus, "true");
        } else {
            SetSettings(Keys::ICSToggleStatus, "false");
            _intelligentChargeScheduler = false;
            // No background exchange follows, so none may stay marked pending.
            SetSettings(Keys::IsCommunicationOngoing, "false");
        }
        co_return _intelligentChargeScheduler.load();
    } catch (...) {
        _intelligentChargeScheduler = false;
    }
    if (handedOver) {
        // Clearing the mark can itself throw; that is swallowed so the caller still gets false.
        try {
            SetSettings(Keys::IsCommunicationOngoing, "false");
        } catch (...) {
        }
    }
    co_return false;
}

// While an exchange is pending, only the in-memory flag and the stored toggle change: schedules,
// tasks, the toast and the engine are left as they are, and the result is still true unless the
// flag is turned on meanwhile.
Platform::Task<bool> BatteryChargeViewModel::SetIntelligentChargeScheulerOff()
{
    try {
        _intelligentChargeScheduler = false;
        SetSettings(Keys::ICSToggleStatus, "false");
        if (CommunicationIsIdle()) {
            // Both steps use currentData as their working week, so they have to run one after the
            // other and cannot be started together.
            if (isICSSupported) {
                co_await ICSPowerValues();
            }
            if (isIHSSupported) {
                co_await IHSPowerValues();
            }
            UnRegisterBackgroundICS();
            RegisterPeakShiftTask();
            SetSettings(Keys::ICSToggleStatus, "false");
            SetSettings(Keys::DataCollectionDone, "false");
            UnScheduledNotificationICS(Keys::icsNotifBeforeStartTimeIdString);
            co_await CreateNamedPipeClientOnDisablingICS();
        }
        co_return !_intelligentChargeScheduler;
    } catch (...) {
        _intelligentChargeScheduler = true;
    }
    co_return false;
}

// The probe is a real "-sanity" command: the engine counts as running when the exchange does not
// throw. On failure the user gets a toast, and an error in showing it does not change the result.
bool BatteryChargeViewModel::IsICSServiceRunning()
{
    if (SendToEngine("-sanity")) {
        return true;
    }
    try {
        DisplayNotificationICSException();
    } catch (...) {
        // The switch still reports the failure.
    }
    return false;
}

// The engine's answer is ignored, so switching off succeeds even when the engine is gone. There is
// nothing to await; co_return is what makes this a coroutine.
Platform::Task<void> BatteryChargeViewModel::CreateNamedPipeClientOnDisablingICS()
{
    (void)SendToEngine("-disable");
    co_return;
}

// Read, clear, write back, as for peak shift; the write is started but not awaited.
Platform::Task<void> BatteryChargeViewModel::ICSPowerValues()
{
    co_await GetPowerValueForICS();
    Helpers::SetCurrentObjectValuesToNull(currentData);
    SetPowerKrelForICS();
}

Platform::Task<void> BatteryChargeViewModel::IHSPowerValues()
{
    co_await GetPowerValueForIHS();
    Helpers::SetCurrentObjectValuesToNull(currentData);
    SetPowerKrelForIHS();
}

void BatteryChargeViewModel::SetPowerKrelForICS()
{
    const auto accesser = powerAccesser;
    accesser->SetICSValue.Input.emplace().Data = currentData;
    // Input is filled even for an empty pointer, but the write starts only when there is a week to
    // send.
    if (currentData) {
        Platform::FireAndForget(accesser->SetIntelligentSchedulerValue(), "BatteryChargeViewModel.SetPowerKrelForICS");
    }
}

void BatteryChargeViewModel::SetPowerKrelForIHS()
{
    const auto accesser = powerAccesser;
    accesser->SetIHSValue.Input.emplace().Data = currentData;
    if (currentData) {
        Platform::FireAndForget(accesser->SetIntelligentHibernateTimesValue(),
                                "BatteryChargeViewModel.SetPowerKrelForIHS");
    }
}

void BatteryChargeViewModel::UnScheduledNotificationICS(std::string_view id)
{
    const auto notifier = Platform::Notifications::ToastNotificationManager::CreateToastNotifier();
    for (const auto& toast : notifier.GetScheduledToastNotifications()) {
        // The loop goes on after a match, so several toasts scheduled under one id are all
        // removed.
        if (toast.Id == id) {
            notifier.RemoveFromSchedule(toast);
        }
    }
}

void BatteryChargeViewModel::DisplayNotificationICSException()
{
    using namespace Platform::Notifications;
    const Platform::WinRT::ResourceLoader resources;
    ToastContent content;
    content.Visual.BindingGeneric.Children.push_back(AdaptiveText{resources.GetString("txtKOVAFailedICS")});
    content.Visual.BindingGeneric.Children.push_back(AdaptiveText{resources.GetString("txtClickHereDetails")});
    // With protocol activation, a click makes Windows open the Launch address instead of handing
    // arguments to the app.
    content.ActivationType = ToastActivationType::Protocol;
    content.Launch = Helpers::SupportPageLink::NorvikSupportPageLink();
    ToastNotificationManager::CreateToastNotifier().Show(ToastNotification(content.GetXml()));
}

} // namespace Norvik::AmporaClientLibrary::ViewModel
