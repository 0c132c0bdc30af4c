// Entry class of the peak-shift notifier's three registrations: one pass of
// the notifier per run.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class TilePushUpdateService final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    std::shared_ptr<BackgroundTaskDeferral> deferralTask;
};

} // namespace Norvik::AmporaBackgroundTask
