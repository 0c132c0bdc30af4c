// The two periodic polls of the on-screen-display plug-in (PluginIds::Osd); each
// raises "polling_evt".
#pragma once

#include <cstdint>

namespace Lumira {

class IOsdPoll {
public:
    virtual ~IOsdPoll() = default;

    virtual void SetInputPolling(bool on, std::uint32_t intervalMs) = 0;
    virtual void SetScalerPolling(bool on, std::uint32_t intervalMs) = 0;
};

} // namespace Lumira
