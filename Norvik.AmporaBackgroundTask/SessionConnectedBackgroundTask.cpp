#include "Norvik.AmporaBackgroundTask/SessionConnectedBackgroundTask.h"

namespace Norvik::AmporaBackgroundTask {

void SessionConnectedBackgroundTask::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    _deferral = taskInstance->GetDeferral();
    canceledToken_ = taskInstance->AddCanceled(
        [this](const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason) {
            OnCanceled(sender, reason);
        });
    // No guard here: the work handles its own errors.
    Work().get();
    _deferral->Complete();
}

void SessionConnectedBackgroundTask::OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)
{
    _deferral->Complete();
}

Platform::Task<void> SessionConnectedBackgroundTask::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
