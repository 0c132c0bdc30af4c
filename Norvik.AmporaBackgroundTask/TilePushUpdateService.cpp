#include "Norvik.AmporaBackgroundTask/TilePushUpdateService.h"

namespace Norvik::AmporaBackgroundTask {

void TilePushUpdateService::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "TilePushUpdateService.Run");
}

Platform::Task<void> TilePushUpdateService::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
