#include "Vistrel/core/events/EventAggregator.h"

#include "Vistrel/core/diagnostics/DebugPrint.h"
#include "Vistrel/core/plugins/PluginID.h"

namespace Lumira {

template <class L>
void EventAggregator::Insert(LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, L* listener)
{
    std::set<L*> listeners;
    map.Get(id, listeners);
    listeners.insert(listener);
    map.Set(id, std::move(listeners));
}

template <class L>
void EventAggregator::Erase(LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, L* listener)
{
    std::set<L*> listeners;
    if (map.Get(id, listeners) && listeners.erase(listener) != 0) {
        map.Set(id, std::move(listeners));
    }
}

template <class L, class Call>
void EventAggregator::Notify(const LockedMap<std::uint32_t, std::set<L*>>& map, std::uint32_t id, Call&& call)
{
    std::set<L*> listeners;
    if (!map.Get(id, listeners)) {
        return;
    }
    for (L* listener : listeners) {
        call(listener);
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
            Insert(pluginListeners_, id, plugin);
            if (id == PluginIds::Ddc) {
                std::set<IPluginEvent*> listeners;
                pluginListeners_.Get(id, listeners);
                DebugPrintW("[Add Event Listener] pid = pl_ddc, number of handlers = %d.\n",
                            static_cast<int>(listeners.size()));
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
    std::lock_guard lock(dispatch_);
    Notify(dataListeners_, id, [&](IDataEvent* listener) { listener->OnDataEvent(id, args); });
}

void EventAggregator::FireDataEvent2(std::uint32_t id, const DataEventArgs* args)
{
    std::lock_guard lock(dispatch_);
    Notify(dataListeners_, id, [&](IDataEvent* listener) { listener->OnDataEvent2(id, args); });
}

void EventAggregator::FireSystemEvent(std::uint32_t id, const SystemEventArgs* args)
{
    std::lock_guard lock(dispatch_);
    Notify(systemListeners_, id, [&](ISystemEvent* listener) { listener->OnSystemEvent(id, args); });
}

void EventAggregator::FirePluginEvent(std::uint32_t pluginId, std::int32_t state)
{
    std::lock_guard lock(dispatch_);
    std::set<IPluginEvent*> listeners;
    bool any = pluginListeners_.Get(pluginId, listeners);
    if (pluginId == PluginIds::Ddc) {
        DebugPrintW("[firePluginEvent] id = pl_ddc, number of handlers = %d.\n", static_cast<int>(listeners.size()));
    }
    if (!any) {
        return;
    }
    for (IPluginEvent* listener : listeners) {
        listener->OnPluginState(pluginId, state);
    }
}

void EventAggregator::Clear(EventType type)
{
    std::lock_guard lock(dispatch_);
    switch (type) {
    case EventType::Data: dataListeners_.Clear(); break;
    case EventType::System: systemListeners_.Clear(); break;
    case EventType::Plugin: pluginListeners_.Clear(); break;
    }
}

} // namespace Lumira
