/*
 * Works through a single ICSHelper: the week it reads is blanked in place in currentData, and that
 * one object then feeds both writes. Each write depends on its own support setting, so either can
 * happen without the other.
 */
#include "Norvik.AmporaBackgroundTask/MonitorICSTimeZoneChangeEntryPoint.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"

namespace Norvik::AmporaBackgroundTask {

void MonitorICSTimeZoneChangeEntryPoint::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "MonitorICSTimeZoneChangeEntryPoint.Run");
}

Platform::Task<void> MonitorICSTimeZoneChangeEntryPoint::Work()
{
    using Helpers::ICSConstants;
    iCSHelper = std::make_shared<Helpers::ICSHelper>();
    auto& helper = *iCSHelper;
    // The reset comes before the week is read and rewritten.
    Helpers::ICSHelper::ICSResetNamedPipeClient();
    co_await helper.GetPowerValue();
    // Must stand between the read and the writes, which copy whatever currentData holds at that
    // point.
    helper.SetCurrentObjectWhenIntelligentSchedulerDisabled();
    if (Helpers::LocalSettingIsTrue(ICSConstants::ICSSupported)) {
        // Each emplace creates a fresh level and returns a reference to it, so nothing from an
        // earlier request remains.
        helper.SetPeakValueForICS.emplace().Input.emplace().Data = helper.currentData;
        co_await helper.SetPowerValueForICS();
    }
    if (Helpers::LocalSettingIsTrue(ICSConstants::IHSSupported)) {
        // The hibernate week is written from the blanked charging week: no windows either way.
        helper.SetPeakValueForIHS.emplace().Input.emplace().Data = helper.currentData;
        co_await helper.SetPowerValueForIHS();
    }
    // Stored last, so a write that throws leaves the previous state in place.
    // MonitorDataCollectionActivity stops on this value until another is stored.
    Helpers::ICSHelper::SetSettings(ICSConstants::dataCollectionDoneSettings, std::string("false"));
}

} // namespace Norvik::AmporaBackgroundTask
