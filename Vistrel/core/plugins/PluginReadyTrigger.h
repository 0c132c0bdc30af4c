// Calls back once, when every plug-in it waits for has reported ready: for an
// object that needs other plug-ins ready without being held back itself. The
// callback runs on the thread that reports the last dependency's readiness.
#pragma once

#include "Vistrel/core/plugins/PluginTrack.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace Lumira {

class PluginReadyTrigger : public PluginTrack {
public:
    using Callback = std::function<void(std::int32_t argument)>;

    PluginReadyTrigger(IProduct* owner, Callback callback, std::int32_t argument);
    ~PluginReadyTrigger() override;

    // Waits for these plug-ins from now on, in place of any earlier ones.
    void SetDependencies(std::vector<PluginID> ids);
    // Runs the callback now when every dependency is ready and the readiness
    // was not seen before; whether it ran.
    bool FireWhenReady();
    // No callback after this returns (a running one is waited for); the owner
    // calls it first when it goes. Never from an event handler: the callback
    // it waits for may be raising an event on another thread.
    void Stop();

    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;

private:
    // The callback runs without the lock: it may raise events, and a
    // dependency's report arrives under the hub's dispatch lock and then takes
    // this one.
    std::mutex mutex_;
    std::condition_variable idle_;
    int running_ = 0;
    Callback callback_;
    const std::int32_t argument_;
};

} // namespace Lumira
