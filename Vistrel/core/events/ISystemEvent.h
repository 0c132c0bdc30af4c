/*
 * Declares the system event callback; args comes as the base class, with data only in derived
 * types.
 */
#pragma once

#include "Vistrel/core/events/IEvent.h"
#include "Vistrel/core/events/SystemEventArgs.h"

#include <cstdint>

namespace Lumira {

class ISystemEvent : public virtual IEvent {
public:
    virtual void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) = 0;
};

} // namespace Lumira
