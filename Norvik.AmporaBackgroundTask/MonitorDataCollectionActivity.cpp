#include "Norvik.AmporaBackgroundTask/MonitorDataCollectionActivity.h"

namespace Norvik::AmporaBackgroundTask {

void MonitorDataCollectionActivity::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "MonitorDataCollectionActivity.Run");
}

Platform::Task<void> MonitorDataCollectionActivity::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
