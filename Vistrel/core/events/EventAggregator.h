// The product's event hub: per kind, a map from id to the set of listeners, and
// synchronous delivery on the raising thread.
//
// The maps are guarded by one plain lock that is never held while a listener
// runs: a delivery copies the id's listeners under it, then calls each one
// outside it, so a handler may raise, add and remove on its own thread. Each
// registration is a weak link to its listener, held for the length of a call
// and cut when the listener is removed: a removal (or a clear) waits for a call
// of that listener running on another thread, and from then on no delivery
// calls it, not even one that copied it before; so a listener may go once its
// removal returns.
#pragma once

#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Lumira {

class EventAggregator : public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    // Listeners that are null or lack the kind's interface are ignored. An
    // object is held once per kind and id.
    void AddListener(EventType type, std::uint32_t id, IEvent* listener);
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener);

    // Listeners are called in the order of their addresses, from the set as it
    // was at the start: one added by a handler hears from the next event, one
    // removed is not called again.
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
    // By listener address, so the walking order is the address order.
    template <class L>
    using Listeners = std::map<L*, std::shared_ptr<WeakLinkOwner<L>>>;
    template <class L>
    using ListenerMap = std::map<std::uint32_t, Listeners<L>>;

    // The set's size after the insertion.
    template <class L>
    std::size_t Insert(ListenerMap<L>& map, std::uint32_t id, L* listener);
    // The registration taken out, for the caller to cut outside the lock.
    template <class L>
    std::shared_ptr<WeakLinkOwner<L>> Erase(ListenerMap<L>& map, std::uint32_t id, L* listener);
    template <class L>
    std::vector<WeakLink<L>> Copy(const ListenerMap<L>& map, std::uint32_t id);
    // Calls `call` for each listener of `id` that is still registered.
    template <class L, class Call>
    void Notify(const ListenerMap<L>& map, std::uint32_t id, Call&& call);

    std::mutex mutex_;
    ListenerMap<IDataEvent> dataListeners_;
    ListenerMap<IPluginEvent> pluginListeners_;
    ListenerMap<ISystemEvent> systemListeners_;
};

} // namespace Lumira
