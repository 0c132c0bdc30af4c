// Entry class of the time-zone change: the engine is reset, both
// intelligent-charging weeks are written back without windows and the data
// collection is marked as not done, so the next collection builds them anew.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"

namespace Norvik::AmporaBackgroundTask {

class MonitorICSTimeZoneChangeEntryPoint final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    Platform::Task<void> Work();

    std::shared_ptr<BackgroundTaskDeferral> deferralTask;
    std::shared_ptr<Helpers::ICSHelper> iCSHelper;
};

} // namespace Norvik::AmporaBackgroundTask
