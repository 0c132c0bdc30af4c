/*
 * Sends the stored device mode to the firmware service again, once per run. Run takes the
 * deferral, hooks cancellation and then blocks on SetSystemControlOnReboot, which reads the mode
 * through GetSettings and ends without a call when that text is "false". An error derived from
 * std::exception becomes a log line, so the deferral is completed on that path too.
 */
#include "Norvik.AmporaBackgroundTask/SessionConnectedBackgroundTask.h"

#include "Norvik.AmporaBackgroundTask/BraxisAccess/AppServiceAccess.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSConstants.h"
#include "Norvik.AmporaBackgroundTask/Helpers/LocalSettings.h"
#include "Norvik.AmporaBackgroundTask/Helpers/Logging.h"
#include "Platform/core/Text.h"

namespace Norvik::AmporaBackgroundTask {

namespace {

constexpr std::string_view kCurrentSelectedDeviceMode = "CurrentSelectedDeviceMode";

// Ignores ASCII case: "False" and "FALSE" match. The length test turns away other texts, such as
// "0", before a lowered copy is made.
bool IsFalseText(const std::string& text)
{
    if (text.size() != 5) {
        return false;
    }
    return Platform::ToLowerAscii(text) == "false";
}

} // namespace

void SessionConnectedBackgroundTask::Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance)
{
    _deferral = taskInstance->GetDeferral();
    canceledToken_ = taskInstance->AddCanceled(
        [this](const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason) {
            OnCanceled(sender, reason);
        });
    try {
        // Waits on the calling thread, so the completion below comes after the request has ended,
        // not at its first wait.
        SetSystemControlOnReboot().get();
    } catch (const std::exception& error) {
        // A stored mode that is no number ends the request; the run still ends.
        Helpers::Logging::WriteDebugLog("{0}", {error.what()});
    }
    _deferral->Complete();
}

void SessionConnectedBackgroundTask::OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>&,
                                                BackgroundTaskCancellationReason)
{
    _deferral->Complete();
}

std::string SessionConnectedBackgroundTask::GetSettings(std::string_view key) const
{
    return Helpers::GetLocalSetting(key);
}

Platform::Task<void> SessionConnectedBackgroundTask::SetSystemControlOnReboot()
{
    // An absent or empty setting also reads as "false", so nothing is sent when no mode was
    // stored.
    const std::string mode = GetSettings(kCurrentSelectedDeviceMode);
    if (IsFalseText(mode)) {
        co_return;
    }
    (void)co_await BraxisAccess::AppServiceAccess::Instance().ServiceSetKrel(
        std::string(Helpers::PowerConstants::DeviceModeCommand), mode);
}

} // namespace Norvik::AmporaBackgroundTask
