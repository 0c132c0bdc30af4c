/*
 * Declares the data event callbacks: OnDataEvent must be implemented, while OnDataEvent2 does
 * nothing unless overridden.
 */
#pragma once

#include "Vistrel/core/events/DataEventArgs.h"
#include "Vistrel/core/events/IEvent.h"

#include <cstdint>

namespace Lumira {

class IDataEvent : public virtual IEvent {
public:
    virtual void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) = 0;
    virtual void OnDataEvent2(std::uint32_t, const DataEventArgs*) {}
};

} // namespace Lumira
