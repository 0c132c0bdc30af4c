// Bookkeeping of an object's event registrations with the product, so that it
// can unregister everything when it goes away.
#pragma once

#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"

#include <cstdint>
#include <list>
#include <mutex>

namespace Lumira {

class IProduct;

class EventListener {
public:
    EventListener() = default;
    // Removes every registration still recorded.
    ~EventListener();
    EventListener(const EventListener&) = delete;
    EventListener& operator=(const EventListener&) = delete;

    // The first source given is remembered and used for every later call.
    void Listen(IProduct* source, EventType type, std::uint32_t id, IEvent* listener);
    void Unlisten(IProduct* source, EventType type, std::uint32_t id, IEvent* listener);

    // The kind follows from the interface the listener is given as.
    void ListenTyped(IProduct* source, std::uint32_t id, ISystemEvent* listener);
    void ListenTyped(IProduct* source, std::uint32_t id, IPluginEvent* listener);
    void ListenTyped(IProduct* source, std::uint32_t id, IDataEvent* listener);
    void UnlistenTyped(IProduct* source, std::uint32_t id, ISystemEvent* listener);
    void UnlistenTyped(IProduct* source, std::uint32_t id, IPluginEvent* listener);
    void UnlistenTyped(IProduct* source, std::uint32_t id, IDataEvent* listener);

    // Removes every registration now; owners call it first in their destructor,
    // before the listening object is partly destroyed.
    void UnlistenAll();

private:
    struct Registration {
        EventType type;
        std::uint32_t id;
        IEvent* listener;
    };

    IProduct* RememberSource(IProduct* source);

    std::mutex mutex_;
    std::list<Registration> registrations_;
    IProduct* source_ = nullptr;
};

} // namespace Lumira
