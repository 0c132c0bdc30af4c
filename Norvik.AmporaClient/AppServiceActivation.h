// The application object's background activation: the desktop component's
// app-service connection arrives as an in-process background activation, and
// the one of this package becomes the settings channel (AppState and the
// client library's CommonViewModel). A connection opened by any other
// package is not kept: it gets no deferral, so the platform closes it.
//
// The kept connection holds the activation's deferral until the connection
// closes (then the application is asked to exit, CoreApplication.Exit) or
// the task is cancelled (then the desktop component counts as not started, so
// the next launch starts it again). A newer connection replaces the older,
// whose deferral is then completed. With the in-process road open nothing is
// kept. Handlers from the platform hold this object weakly.
#pragma once

#include "Platform/winrt/AppServiceConnection.h"
#include "Platform/winrt/BackgroundActivation.h"

#include <memory>
#include <mutex>

namespace Norvik::AmporaClient {

class AppServiceActivation final : public Platform::Background::IBackgroundActivatedHandler,
                                   public std::enable_shared_from_this<AppServiceActivation> {
public:
    ~AppServiceActivation() override;

    void OnBackgroundActivated(const Platform::Background::BackgroundActivatedEventArgs& args) override;
    void OnTaskCanceled();
    void AppServiceConnection_ServiceClosed();
    // On suspending: gives the activation back; the application does not end for it.
    void CompleteDeferral();

private:
    struct Held {
        std::shared_ptr<Platform::Background::BackgroundTaskDeferral> deferral;
        std::shared_ptr<Platform::AppServiceConnection> connection;
        Platform::AppServiceEventToken closedToken = 0;
        Platform::EventToken canceledToken;
    };
    // Takes what is held; the caller lets it go outside the lock.
    Held Release();
    static void Let(Held held);

    std::mutex mutex_;
    Held held_;
};

} // namespace Norvik::AmporaClient
