// A plug-in as the product and other plug-ins see it.
#pragma once

#include "Vistrel/core/plugins/PluginID.h"

#include <cstdint>

namespace Lumira {

class IPlugin {
public:
    // Plug-in states.
    static constexpr std::int32_t Created = -1;
    static constexpr std::int32_t Starting = 0;
    static constexpr std::int32_t Ready = 1;
    static constexpr std::int32_t Stopping = 2;
    static constexpr std::int32_t Stopped = 3;

    virtual ~IPlugin() = default;

    virtual PluginID GetId() const = 0;
    // Called once, right after creation; returns the state before the call.
    virtual std::int32_t SetReady() = 0;
    virtual std::int32_t GetState() const = 0;
    virtual std::uint32_t AddRef() = 0;
    // Never deletes: plug-ins live until the product's stop deletes them.
    virtual std::uint32_t Release() = 0;
    virtual void OnStop() = 0;
    // False for a holder that stands in for a plug-in not built yet: it is
    // made, started and found like any other, but its feature calls do no
    // work, so a caller that reports outcomes must not report them as done.
    virtual bool IsImplemented() const { return true; }
};

} // namespace Lumira
