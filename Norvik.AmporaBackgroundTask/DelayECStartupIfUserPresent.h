// Entry class: sends "delayECStartTime" to the package's app service "ICSService",
// which takes every decision; the reply is not read.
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
