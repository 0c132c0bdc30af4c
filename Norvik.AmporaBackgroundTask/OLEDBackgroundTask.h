// Entry class of the hourly OLED task: on a system with OLED power saving it
// asks the system service for the state stored in the registry (the answer
// is not used). Every failure of the two service calls is absorbed.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class OLEDBackgroundTask final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;
    void OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason);

    static bool IsOledSupported();
    static void UpdateOledAccordingToggleStatus();

private:
    std::shared_ptr<BackgroundTaskDeferral> _deferral;
    Platform::EventToken canceledToken_;
};

} // namespace Norvik::AmporaBackgroundTask
