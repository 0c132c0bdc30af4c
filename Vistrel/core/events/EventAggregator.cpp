#include "Vistrel/core/events/EventAggregator.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/plugins/PluginID.h"

namespace Lumira {

template <class L>
std::size_t EventAggregator::Insert(ListenerMap<L>& map, std::uint32_t id, L* listener)
{
    Listeners<L>& listeners = map[id];
    if (!listeners.contains(listener)) {
        listeners.emplace(listener, std::make_shared<WeakLinkOwner<L>>(listener));
    }
    return listeners.size();
}

template <class L>
std::shared_ptr<WeakLinkOwner<L>> EventAggregator::Erase(ListenerMap<L>& map, std::uint32_t id, L* listener)
{
    const auto listeners = map.find(id);
    if (listeners == map.end()) {
        return nullptr;
    }
    auto registration = listeners->second.extract(listener);
    return registration.empty() ? nullptr : std::move(registration.mapped());
}

template <class L>
std::vector<WeakLink<L>> EventAggregator::Copy(const ListenerMap<L>& map, std::uint32_t id)
{
    std::vector<WeakLink<L>> links;
    std::lock_guard lock(mutex_);
    if (const auto listeners = map.find(id); listeners != map.end()) {
        links.reserve(listeners->second.size());
        for (const auto& [listener, registration] : listeners->second) {
            links.push_back(registration->Link());
        }
    }
    return links;
}

template <class L, class Call>
void EventAggregator::Notify(const ListenerMap<L>& map, std::uint32_t id, Call&& call)
{
    for (const WeakLink<L>& link : Copy(map, id)) {
        if (const auto listener = link.Hold()) {
            call(listener.Get());
        }
    }
}

void EventAggregator::AddListener(EventType type, std::uint32_t id, IEvent* listener)
{
    std::lock_guard lock(mutex_);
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
    // Declared before the lock, so the registration is cut once the lock is
    // released: the cut waits for a call of the listener on another thread.
    std::shared_ptr<void> removed;
    std::lock_guard lock(mutex_);
    switch (type) {
    case EventType::Data:
        if (auto* data = dynamic_cast<IDataEvent*>(listener)) {
            removed = Erase(dataListeners_, id, data);
        }
        break;
    case EventType::System:
        if (auto* system = dynamic_cast<ISystemEvent*>(listener)) {
            removed = Erase(systemListeners_, id, system);
        }
        break;
    case EventType::Plugin:
        if (auto* plugin = dynamic_cast<IPluginEvent*>(listener)) {
            removed = Erase(pluginListeners_, id, plugin);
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
    Notify(dataListeners_, id, [&](IDataEvent* listener) { listener->OnDataEvent2(id, args); });
}

void EventAggregator::FireSystemEvent(std::uint32_t id, const SystemEventArgs* args)
{
    Notify(systemListeners_, id, [&](ISystemEvent* listener) { listener->OnSystemEvent(id, args); });
}

void EventAggregator::FirePluginEvent(std::uint32_t pluginId, std::int32_t state)
{
    const std::vector<WeakLink<IPluginEvent>> listeners = Copy(pluginListeners_, pluginId);
    if (pluginId == PluginIds::Ddc) {
        DebugPrintW("[firePluginEvent] id = pl_ddc, number of handlers = %d.\n", static_cast<int>(listeners.size()));
    }
    for (const auto& link : listeners) {
        if (const auto listener = link.Hold()) {
            listener->OnPluginState(pluginId, state);
        }
    }
}

void EventAggregator::Clear(EventType type)
{
    // Cut once the lock is released, as a removal is.
    ListenerMap<IDataEvent> data;
    ListenerMap<ISystemEvent> system;
    ListenerMap<IPluginEvent> plugin;
    std::lock_guard lock(mutex_);
    switch (type) {
    case EventType::Data: data.swap(dataListeners_); break;
    case EventType::System: system.swap(systemListeners_); break;
    case EventType::Plugin: plugin.swap(pluginListeners_); break;
    }
}

} // namespace Lumira
