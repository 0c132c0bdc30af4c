// Entry class of the session connection: the device mode the user last chose
// on the system-controls page is sent to the firmware again.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

#include <string>
#include <string_view>

namespace Norvik::AmporaBackgroundTask {

class SessionConnectedBackgroundTask final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;
    void OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason);

    // The stored text of a local setting as it stands; "false" when absent or empty.
    std::string GetSettings(std::string_view key) const;
    Platform::Task<void> SetSystemControlOnReboot();

private:
    std::shared_ptr<BackgroundTaskDeferral> _deferral;
    Platform::EventToken canceledToken_;
};

} // namespace Norvik::AmporaBackgroundTask
