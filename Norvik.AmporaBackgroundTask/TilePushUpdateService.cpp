/*
 * Makes one PeakShiftHelper pass per run, under the shared guard that completes the deferral.
 */
#include "Norvik.AmporaBackgroundTask/TilePushUpdateService.h"

#include "Norvik.AmporaBackgroundTask/Helpers/PeakShiftHelper.h"

namespace Norvik::AmporaBackgroundTask {

void TilePushUpdateService::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    deferralTask = taskInstance->GetDeferral();
    RunGuardedThenComplete(
        deferralTask,
        []() -> Platform::Task<void> {
            Helpers::PeakShiftHelper helper;
            helper.EntryMethod();
            // Makes the lambda a coroutine, so that a pass without any wait still yields the
            // Task<void> the guard awaits.
            co_return;
        },
        "TilePushUpdateService.Run");
}

} // namespace Norvik::AmporaBackgroundTask
