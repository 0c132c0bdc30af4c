#include "Norvik.AmporaBackgroundTask/OLEDBackgroundTask.h"

namespace Norvik::AmporaBackgroundTask {

void OLEDBackgroundTask::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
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

void OLEDBackgroundTask::OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)
{
    _deferral->Complete();
}

Platform::Task<void> OLEDBackgroundTask::Work()
{
    co_return;
}

} // namespace Norvik::AmporaBackgroundTask
