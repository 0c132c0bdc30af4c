#include "Norvik.AmporaBackgroundTask/MonitorICSPowerStateChange.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

namespace Norvik::AmporaBackgroundTask {

void MonitorICSPowerStateChange::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    // The deferral is completed once the check has ended, also the part of it
    // that goes on after the first wait.
    RunGuardedThenComplete(
        deferralTask,
        []() -> Platform::Task<void> {
            auto helper = std::make_shared<Helpers::ICSHelper>();
            co_await helper->ShowICSIsLimitingBatteryNotificationWhenPowerChanged();
        },
        "MonitorICSPowerStateChange.Run");
}

} // namespace Norvik::AmporaBackgroundTask
