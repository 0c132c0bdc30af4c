// Runs on every power-state change while intelligent charging is on: tells
// the user when the computer runs on battery inside today's charging window.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class MonitorICSPowerStateChange final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    std::shared_ptr<BackgroundTaskDeferral> deferralTask;
};

} // namespace Norvik::AmporaBackgroundTask
