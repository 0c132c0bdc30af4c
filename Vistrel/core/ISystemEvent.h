/*
 * An event interface for numbered system events, derived virtually so that implementers can share
 * one IEvent base.
 */
#pragma once

#include "Vistrel/core/IEvent.h"
#include "Vistrel/core/SystemEventArgs.h"

#include <cstdint>

namespace Lumira {

class ISystemEvent : public virtual IEvent {
public:
    virtual void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) = 0;
};

} // namespace Lumira
