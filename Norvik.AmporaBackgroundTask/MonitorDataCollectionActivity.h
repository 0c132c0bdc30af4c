// Entry class of the data-collection registrations: with the own peak-shift
// schedule in force it runs the peak-shift notifier only; otherwise it asks
// the engine for its week (written to the firmware there), reads the
// charging week back, announces today's windows that lie ahead 30 minutes
// before their start and asks the app service "ICSService" to set the
// charging start. On every way out of that branch the schedulers-off check
// is started without being waited for.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"
#include "Platform/winrt/AppServiceConnection.h"

namespace Norvik::AmporaBackgroundTask {

class MonitorDataCollectionActivity final : public IBackgroundTask {
public:
    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;

private:
    Platform::Task<void> Work();
    Platform::Task<void> CollectAndAnnounce();

    std::shared_ptr<BackgroundTaskDeferral> deferralTask;
    std::shared_ptr<Platform::AppServiceConnection> appConn;
    std::shared_ptr<Helpers::ICSHelper> iCSHelper;
};

} // namespace Norvik::AmporaBackgroundTask
