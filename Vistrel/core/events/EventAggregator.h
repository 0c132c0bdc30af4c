// The product's event hub: per kind, a map from id to the set of listeners, and
// synchronous delivery on the raising thread.
//
// One dispatch lock serialises every delivery, addition, removal and clear, and
// is held while the listeners run: deliveries on different threads never
// overlap, so a handler may read and then change shared state without a lock
// of its own. The lock is re-entrant for its holder, so a handler may raise,
// add and remove on its own thread. A handler must never wait for another
// thread that raises, adds or removes: that thread waits for the dispatch lock
// until the handler returns. Since a removal (or a clear) on another thread
// waits for the delivery that is running, a listener may go once its removal
// returns.
#pragma once

#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace Lumira {

class EventAggregator : public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    // Listeners that are null or lack the kind's interface are ignored. An
    // object is held once per kind and id.
    void AddListener(EventType type, std::uint32_t id, IEvent* listener);
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener);

    // Listeners are called in the order of their addresses, from the set as it
    // was at the start: one added by a handler hears from the next event, one
    // removed by a handler is not called again (it may be gone).
    void FireDataEvent(std::uint32_t id, const DataEventArgs* args);
    void FireDataEvent2(std::uint32_t id, const DataEventArgs* args);
    void FireSystemEvent(std::uint32_t id, const SystemEventArgs* args);
    void FirePluginEvent(std::uint32_t pluginId, std::int32_t state);

    // Empties one kind's map.
    void Clear(EventType type);

    void OnDataEvent(std::uint32_t sourceId, const DataEventArgs* args) override { FireDataEvent(sourceId, args); }
    void OnDataEvent2(std::uint32_t sourceId, const DataEventArgs* args) override { FireDataEvent2(sourceId, args); }
    void OnSystemEvent(std::uint32_t eventId, const SystemEventArgs* args) override { FireSystemEvent(eventId, args); }
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override { FirePluginEvent(pluginId, state); }

private:
    // By listener address, so the walking order is the address order; each
    // registration numbered, so a listener removed and added again (or a new
    // one at a freed address) is not taken for the one a delivery copied.
    template <class L>
    using Listeners = std::map<L*, std::uint64_t>;
    template <class L>
    using ListenerMap = LockedMap<std::uint32_t, Listeners<L>>;

    // The set's size after the insertion.
    template <class L>
    std::size_t Insert(ListenerMap<L>& map, std::uint32_t id, L* listener);
    template <class L>
    static void Erase(ListenerMap<L>& map, std::uint32_t id, L* listener);
    template <class L>
    static bool IsRegistered(ListenerMap<L>& map, std::uint32_t id, L* listener, std::uint64_t number);
    // Calls `call` for each listener of `id` copied at the start that is still registered.
    template <class L, class Call>
    void Notify(ListenerMap<L>& map, std::uint32_t id, Call&& call);

    ListenerMap<IDataEvent> dataListeners_;
    ListenerMap<IPluginEvent> pluginListeners_;
    ListenerMap<ISystemEvent> systemListeners_;
    std::recursive_mutex dispatch_;
    std::uint64_t registrations_ = 0; // under dispatch_
};

} // namespace Lumira
