// In-process background activation of the foreground application
// (Application.OnBackgroundActivated): the application serves one of its
// package's app services itself, and each connection a caller opens activates
// it with a task instance whose trigger details are the AppServiceTriggerDetails
// of that connection (its serving end and the caller's package family).
//
// Thread model: OnBackgroundActivated runs on the thread that accepted the
// connection (a thread of the host's own for Serve, the caller's thread for
// ConnectInProcess). The host holds the handler weakly: a handler that is gone
// gets no activation, and the connection is closed. An activation ends when the
// handler has returned and every deferral it took is completed; the host then
// closes that connection, as the system does. The host's end (its destructor)
// stops serving and cancels the activations still held (Terminating).
#pragma once

#include "Platform/core/Clock.h"
#include "Platform/winrt/BackgroundTaskInstance.h"

#include <memory>
#include <string>

namespace Platform {
class AppServiceConnection;
}

namespace Platform::Background {

struct BackgroundActivatedEventArgs {
    std::shared_ptr<IBackgroundTaskInstance> TaskInstance;
};

class IBackgroundActivatedHandler {
public:
    virtual ~IBackgroundActivatedHandler() = default;
    virtual void OnBackgroundActivated(const BackgroundActivatedEventArgs& args) = 0;
};

namespace Detail {
class ActivationCore;
}

class InProcessAppServiceHost {
public:
    explicit InProcessAppServiceHost(std::weak_ptr<IBackgroundActivatedHandler> handler);
    ~InProcessAppServiceHost();
    InProcessAppServiceHost(const InProcessAppServiceHost&) = delete;
    InProcessAppServiceHost& operator=(const InProcessAppServiceHost&) = delete;

    // Serves <root>/appservices/<own family>/<serviceName>. False when the name
    // is no plain name, there is no identity, or another process serves it.
    [[nodiscard]] bool Serve(std::string serviceName);
    // The same without sockets: a caller of `callerFamily` opens `serviceName`;
    // the activation has run when this returns. Gives the calling end.
    std::shared_ptr<AppServiceConnection> ConnectInProcess(std::string serviceName, std::string callerFamily);

    // Raises Canceled on every activation still held.
    void CancelAll(BackgroundTaskCancellationReason reason);
    // Activations started so far; waiting on the process clock for a count.
    std::size_t ActivationCount() const;
    [[nodiscard]] bool WaitForActivations(std::size_t count, Milliseconds timeout) const;
    // Activations not yet ended.
    std::size_t OpenActivations() const;

private:
    std::shared_ptr<Detail::ActivationCore> core_;
};

} // namespace Platform::Background
