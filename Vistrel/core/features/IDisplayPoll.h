// The all-in-one displays plug-in's two polls (PluginIds::Displays), switched by the
// display service: the default colour profile and the HDR state. Each tick
// raises "polling_evt".
#pragma once

#include <cstdint>

namespace Lumira {

class IDisplayPoll {
public:
    virtual ~IDisplayPoll() = default;

    // On arms the poll's timer with the interval; off stops it. `unused` is
    // passed by the caller and ignored.
    virtual void EnableProfilePolling(bool on, std::uint32_t intervalMs, std::uint32_t unused) = 0;
    virtual void EnableHdrPolling(bool on, std::uint32_t intervalMs, std::uint32_t unused) = 0;
};

} // namespace Lumira
