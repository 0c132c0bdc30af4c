// Entry class: sends "delayECStartTime" to the app service "ICSService". Its run style is in
// place; its work is not built yet, so a run completes its deferral and does
// nothing else.
#pragma once

#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"
#include "Platform/winrt/AppServiceConnection.h"

namespace Norvik::AmporaBackgroundTask {

class DelayECStartupIfUserPresent final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    Platform::Task<void> Work();

    std::shared_ptr<BackgroundTaskDeferral> deferralTask;
    std::shared_ptr<Platform::AppServiceConnection> appConn;
};

} // namespace Norvik::AmporaBackgroundTask
