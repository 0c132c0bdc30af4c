#include "Norvik.AmporaBackgroundTask/OLEDBackgroundTask.h"

#include "Norvik.Zodado.Client/ampora/AmporaHelper.h"

namespace Norvik::AmporaBackgroundTask {

namespace {

using Zodado::Client::SDKs::AmporaSDK::AmporaHelper;

std::string LowerAscii(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return text;
}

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
        UpdateOledAccordingToggleStatus();
    }
    _deferral->Complete();
}

void OLEDBackgroundTask::OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>&, BackgroundTaskCancellationReason)
{
    _deferral->Complete();
}

bool OLEDBackgroundTask::IsOledSupported()
{
    try {
        // An unreachable service fails the task, so only a real "true" counts.
        return LowerAscii(AmporaHelper::GetIfSystemSupportsOled().get()) == "true";
    } catch (...) {
        return false;
    }
}

void OLEDBackgroundTask::UpdateOledAccordingToggleStatus()
{
    try {
        (void)AmporaHelper::GetOledFromRegistry().get();
    } catch (...) {
    }
}

} // namespace Norvik::AmporaBackgroundTask
