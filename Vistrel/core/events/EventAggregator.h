// The product's event hub: per kind, a map from id to the set of listeners, and
// synchronous delivery on the raising thread under one re-entrant lock.
#pragma once

#include "Vistrel/core/events/EventType.h"
#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/containers/LockedMap.h"

#include <cstdint>
#include <mutex>
#include <set>

namespace Lumira {

class EventAggregator : public IDataEvent, public ISystemEvent, public IPluginEvent {
public:
    // Listeners that are null or lack the kind's interface are ignored. An
    // object is held once per kind and id.
    void AddListener(EventType type, std::uint32_t id, IEvent* listener);
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener);

    // Listeners are called in the order of their addresses, on a copy of the
    // set taken at the start: changes made by a handler apply to the next event.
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
    template <class L>
    static void Insert(LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, L* listener);
    template <class L>
    static void Erase(LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, L* listener);
    // Calls `call` for each listener of `id`, on a copy of the set.
    template <class L, class Call>
    static void Notify(const LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, Call&& call);

    LockedMap<std::uint32_t, std::set<IDataEvent*>> dataListeners_;
    LockedMap<std::uint32_t, std::set<IPluginEvent*>> pluginListeners_;
    LockedMap<std::uint32_t, std::set<ISystemEvent*>> systemListeners_;
    std::recursive_mutex dispatch_;
};

} // namespace Lumira
