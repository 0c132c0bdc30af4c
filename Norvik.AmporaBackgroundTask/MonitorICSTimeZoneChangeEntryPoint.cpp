#include "Norvik.AmporaBackgroundTask/MonitorICSTimeZoneChangeEntryPoint.h"

namespace Norvik::AmporaBackgroundTask {

void MonitorICSTimeZoneChangeEntryPoint::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "MonitorICSTimeZoneChangeEntryPoint.Run");
}

Platform::Task<void> MonitorICSTimeZoneChangeEntryPoint::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
