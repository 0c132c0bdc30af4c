/*
 * Run takes a deferral and passes it, with the Work coroutine, to the shared guard, which keeps
 * the run open while the request is awaited.
 */
#include "Norvik.AmporaBackgroundTask/DelayECStartupIfUserPresent.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSServiceRequest.h"

namespace Norvik::AmporaBackgroundTask {

void DelayECStartupIfUserPresent::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    // Taken before Run returns; without a deferral the system may end the run while Work is still
    // waiting.
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "DelayECStartupIfUserPresent.Run");
}

Platform::Task<void> DelayECStartupIfUserPresent::Work()
{
    co_await Helpers::SendICSServiceRequest(appConn, "delayECStartTime");
}

} // namespace Norvik::AmporaBackgroundTask
