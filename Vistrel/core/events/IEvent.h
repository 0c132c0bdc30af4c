// Base of the listener interfaces. A virtual base, so an object that listens to
// several kinds still has one IEvent.
#pragma once

namespace Lumira {

class IEvent {
public:
    virtual ~IEvent() = default;
};

} // namespace Lumira
