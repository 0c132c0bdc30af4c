// The package's app service "ICSService": one request per run, answered
// {"Status":"OK"} after today's window decides whether the charging start is
// armed, moved to 30 minutes from now, or no longer watched. Only callers of
// this package's own family are served: any other caller gets no reply,
// nothing runs and the run ends at once.
//
// The run's state is shared with its request handler, so a cancellation that
// ends the run while a request is handled leaves nothing dangling.
#pragma once

#include "Norvik.AmporaBackgroundTask/Helpers/ICSHelper.h"
#include "Norvik.AmporaBackgroundTask/TaskRunStyles.h"
#include "Platform/core/EventSource.h"
#include "Platform/winrt/AppServiceConnection.h"

#include <atomic>
#include <memory>

namespace Norvik::AmporaBackgroundTask {

class ICSService final : public IBackgroundTask {
public:
    ICSService();
    ~ICSService() override;

    void Run(const std::shared_ptr<IBackgroundTaskInstance>& taskInstance) override;
    void OnTaskCanceled(const std::shared_ptr<IBackgroundTaskInstance>& sender, BackgroundTaskCancellationReason reason);
    void AppConn_RequestReceived(const std::shared_ptr<Platform::AppServiceConnection>& sender,
                                 const std::shared_ptr<Platform::AppServiceRequest>& args);

    struct RunState {
        std::shared_ptr<BackgroundTaskDeferral> backgroundTaskDeferral;
        std::shared_ptr<Platform::AppServiceConnection> appServiceconnection;
        Helpers::ICSHelper iCSHelper;
        std::atomic<bool> requestTaken{false};
    };

private:
    std::shared_ptr<RunState> state_;
    Platform::EventToken canceledToken_;
    Platform::AppServiceEventToken requestToken_ = 0;
};

} // namespace Norvik::AmporaBackgroundTask
