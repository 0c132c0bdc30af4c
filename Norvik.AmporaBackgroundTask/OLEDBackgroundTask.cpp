/*
 * Runs entirely on the calling thread: each service call is waited for with get(), so the support
 * check, the registry query and the completion of the deferral follow one another inside Run.
 */
#include "Norvik.AmporaBackgroundTask/OLEDBackgroundTask.h"

#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaBackgroundTask {

namespace {

using Zodado::Client::SDKs::AmporaSDK::AmporaHelper;

} // namespace

void OLEDBackgroundTask::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    _deferral = taskInstance->GetDeferral();
    canceledToken_ = taskInstance->AddCanceled(
        [this](const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason) {
            OnCanceled(sender, reason);
        });
    // No guard here: both operations absorb their own failures.
    if (IsOledSupported()) {
        // Reached only after a confirmed "true", so other systems never get the registry query.
        UpdateOledAccordingToggleStatus();
    }
    _deferral->Complete();
}

void OLEDBackgroundTask::OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)
{
    _deferral->Complete();
}

// The answer is lowered before the comparison, so "True" counts as well. A failed call reads as
// not supported.
bool OLEDBackgroundTask::IsOledSupported()
{
    try {
        // An unreachable service fails the task, so only a real "true" counts.
        return Platform::ToLowerAscii(AmporaHelper::GetIfSystemSupportsOled().get()) == "true";
    } catch (...) {
        return false;
    }
}

void OLEDBackgroundTask::UpdateOledAccordingToggleStatus()
{
    // get() rethrows a failure of the call; if it left here, Run would not reach the completion of
    // its deferral.
    try {
        (void)AmporaHelper::GetOledFromRegistry().get();
    } catch (...) {
    }
}

} // namespace Norvik::AmporaBackgroundTask
