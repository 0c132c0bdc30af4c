#include "Norvik.AmporaBackgroundTask/DelayECStartupIfUserPresent.h"

namespace Norvik::AmporaBackgroundTask {

void DelayECStartupIfUserPresent::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "DelayECStartupIfUserPresent.Run");
}

Platform::Task<void> DelayECStartupIfUserPresent::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
