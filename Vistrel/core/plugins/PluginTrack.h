// Dependency bookkeeping: the plug-ins depended on, the last state each one
// reported, and a flag that lets "all ready" be seen exactly once. Usable on
// its own by an object that waits for plug-ins without being one.
#pragma once

#include "Vistrel/core/events/EventListener.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/events/IPluginEvent.h"
#include "Vistrel/core/containers/LockedList.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/plugins/PluginID.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Lumira {

class IProduct;

class PluginTrack : public IPluginEvent {
public:
    explicit PluginTrack(IProduct* owner) : trackOwner_(owner) {}

    // Only records the state; plug-ins with dependencies override it to become ready.
    void OnPluginState(std::uint32_t pluginId, std::int32_t state) override;

    // Finds (or creates) each plug-in through the owner, records it and its
    // state and listens to its plug-in events. Absent plug-ins are skipped, so
    // they never hold the waiter back.
    void SetDependencies(std::vector<PluginID> ids);
    // True when the recorded state of a dependency changed; other plug-ins are ignored.
    bool SetDependencyState(PluginID id, std::int32_t state);
    // True exactly once: the first time every dependency is found ready.
    bool CheckDependenciesReady();

protected:
    // Removes the plug-in-event registrations; done before the object is torn down.
    void StopTracking() { listener_.UnlistenAll(); }

private:
    LockedMap<PluginID, std::int32_t> dependencyStates_;
    LockedList<IPlugin*> dependencies_;
    EventListener listener_;
    std::atomic<std::uint32_t> allReady_{0};
    IProduct* trackOwner_;
};

} // namespace Lumira
