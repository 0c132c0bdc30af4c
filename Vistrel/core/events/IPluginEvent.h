#pragma once

#include "Vistrel/core/events/IEvent.h"

#include <cstdint>

namespace Lumira {

class IPluginEvent : public virtual IEvent {
public:
    // state: 0 starting, 1 ready, 2 stopping, 3 stopped.
    virtual void OnPluginState(std::uint32_t pluginId, std::int32_t state) = 0;
};

} // namespace Lumira
