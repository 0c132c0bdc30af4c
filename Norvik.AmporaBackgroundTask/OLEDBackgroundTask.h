// Entry class: looks in on OLED power saving every hour. Its run style is in
// place; its work is not built yet, so a run completes its deferral and does
// nothing else.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class OLEDBackgroundTask final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;
    void OnCanceled(const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason);

private:
    Platform::Task<void> Work();

    std::shared_ptr<BackgroundTaskDeferral> _deferral;
    Platform::EventToken canceledToken_;
};

} // namespace Norvik::AmporaBackgroundTask
