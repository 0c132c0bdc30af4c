// Entry class: resets the engine and clears both intelligent-charging weeks after a time-zone change. Its run style is in
// place; its work is not built yet, so a run completes its deferral and does
// nothing else.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"
#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"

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
