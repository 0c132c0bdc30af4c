// Entry class: the peak-shift notifier. Its run style is in
// place; its work is not built yet, so a run completes its deferral and does
// nothing else.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class TilePushUpdateService final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    Platform::Task<void> Work();

    std::shared_ptr<BackgroundTaskDeferral> deferralTask;

};

} // namespace Norvik::AmporaBackgroundTask
