/*
 * Sends one CheckChargingTime request per run. Work goes to RunGuardedThenComplete together with
 * the deferral, so a failed request is logged and the run still ends.
 */
#include "Norvik.AmporaBackgroundTask/StartECDelayProcess.h"

#include "Norvik.AmporaBackgroundTask/Helpers/ICSServiceRequest.h"

namespace Norvik::AmporaBackgroundTask {

void StartECDelayProcess::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(deferralTask, [this] { return Work(); }, "StartECDelayProcess.Run");
}

Platform::Task<void> StartECDelayProcess::Work()
{
    co_await Helpers::SendICSServiceRequest(appConn, "CheckChargingTime");
}

} // namespace Norvik::AmporaBackgroundTask
