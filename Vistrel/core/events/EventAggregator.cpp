/*
 * Keeps listeners by kind and id and calls them on the raising thread. The Fire methods pass a
 * call to Notify, which walks a copy of the id's set and checks each entry against the live map
 * just before calling it, so handlers may change the map during the walk. Insert and Erase read a
 * set, change it and store it back in separate steps, and rely on their callers holding dispatch_
 * so that no change is lost in between.
 */
#include "Vistrel/core/events/EventAggregator.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/plugins/PluginID.h"

namespace Lumira {

template <class L>
std::size_t EventAggregator::Insert(ListenerMap<L>& map, std::uint32_t id, L* listener)
{
    Listeners<L> listeners;
    map.Get(id, listeners);
    // A listener already present keeps its first number, so adding it again during a delivery
    // doesn't make that delivery skip it. The counter moves on regardless: A gets 1, A again stays
    // 1, B gets 3. Gaps don't matter, since numbers need only be unique.
    listeners.try_emplace(listener, ++registrations_);
    const std::size_t count = listeners.size();
    map.Set(id, std::move(listeners));
    return count;
}

template <class L>
void EventAggregator::Erase(ListenerMap<L>& map, std::uint32_t id, L* listener)
{
    Listeners<L> listeners;
    if (map.Get(id, listeners) && listeners.erase(listener) != 0) {
        map.Set(id, std::move(listeners));
    }
}

template <class L>
bool EventAggregator::IsRegistered(ListenerMap<L>& map, std::uint32_t id, L* listener, std::uint64_t number)
{
    // Only the address and number are compared; the listener is never dereferenced, as it may be
    // gone. One copied with number 4, then removed and added again as 5, fails the test and waits
    // for the next event.
    return map.Locked([&](const auto& items) {
        const auto listeners = items.find(id);
        if (listeners == items.end()) {
            return false;
        }
        const auto found = listeners->second.find(listener);
        return found != listeners->second.end() && found->second == number;
    });
}

template <class L, class Call>
void EventAggregator::Notify(ListenerMap<L>& map, std::uint32_t id, Call&& call)
{
    std::lock_guard lock(dispatch_);
    Listeners<L> listeners;
    if (!map.Get(id, listeners)) {
        return;
    }
    for (const auto& [listener, number] : listeners) {
        // Removals come only from this thread while the lock is held.
        if (IsRegistered(map, id, listener, number)) {
            call(listener);
        }
    }
}

void EventAggregator::AddListener(EventType type, std::uint32_t id, IEvent* listener)
{
    std::lock_guard lock(dispatch_);
    switch (type) {
    case EventType::Data:
        if (auto* data = dynamic_cast<IDataEvent*>(listener)) {
            Insert(dataListeners_, id, data);
        }
        break;
    case EventType::System:
        if (auto* system = dynamic_cast<ISystemEvent*>(listener)) {
            Insert(systemListeners_, id, system);
        }
        break;
    case EventType::Plugin:
        if (auto* plugin = dynamic_cast<IPluginEvent*>(listener)) {
            const std::size_t count = Insert(pluginListeners_, id, plugin);
            if (id == PluginIds::Ddc) {
                DebugPrintW("[Add Event Listener] pid = pl_ddc, number of handlers = %d.\n", static_cast<int>(count));
            }
        }
        break;
    }
}

void EventAggregator::RemoveListener(EventType type, std::uint32_t id, IEvent* listener)
{
    std::lock_guard lock(dispatch_);
    switch (type) {
    case EventType::Data:
        // The same cast as in AddListener yields the same interface address, which is the map's
        // key. For an object with several interfaces it can differ from the IEvent pointer.
        if (auto* data = dynamic_cast<IDataEvent*>(listener)) {
            Erase(dataListeners_, id, data);
        }
        break;
    case EventType::System:
        if (auto* system = dynamic_cast<ISystemEvent*>(listener)) {
            Erase(systemListeners_, id, system);
        }
        break;
    case EventType::Plugin:
        if (auto* plugin = dynamic_cast<IPluginEvent*>(listener)) {
            Erase(pluginListeners_, id, plugin);
        }
        break;
    }
}

void EventAggregator::FireDataEvent(std::uint32_t id, const DataEventArgs* args)
{
    Notify(dataListeners_, id, [&](IDataEvent* listener) { listener->OnDataEvent(id, args); });
}

void EventAggregator::FireDataEvent2(std::uint32_t id, const DataEventArgs* args)
{
    // Shares the set used by FireDataEvent, so one Data registration receives both calls.
    Notify(dataListeners_, id, [&](IDataEvent* listener) { listener->OnDataEvent2(id, args); });
}

void EventAggregator::FireSystemEvent(std::uint32_t id, const SystemEventArgs* args)
{
    Notify(systemListeners_, id, [&](ISystemEvent* listener) { listener->OnSystemEvent(id, args); });
}

void EventAggregator::FirePluginEvent(std::uint32_t pluginId, std::int32_t state)
{
    // Taken before the count is read, so the logged number matches the set that Notify then
    // copies; Notify locks the same re-entrant mutex again.
    std::lock_guard lock(dispatch_);
    if (pluginId == PluginIds::Ddc) {
        Listeners<IPluginEvent> listeners;
        pluginListeners_.Get(pluginId, listeners);
        DebugPrintW("[firePluginEvent] id = pl_ddc, number of handlers = %d.\n", static_cast<int>(listeners.size()));
    }
    Notify(pluginListeners_, pluginId, [&](IPluginEvent* listener) { listener->OnPluginState(pluginId, state); });
}

void EventAggregator::Clear(EventType type)
{
    // When a handler calls this during a delivery of the same kind, the listeners still waiting in
    // the copy fail the registration test and are skipped. The registration counter is not reset,
    // so old numbers never recur.
    std::lock_guard lock(dispatch_);
    switch (type) {
    case EventType::Data: dataListeners_.Clear(); break;
    case EventType::System: systemListeners_.Clear(); break;
    case EventType::Plugin: pluginListeners_.Clear(); break;
    }
}

} // namespace Lumira
