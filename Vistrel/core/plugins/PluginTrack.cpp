/*
 * Keeps the last known state of each dependency in one locked map: SetDependencies fills it,
 * incoming plug-in events update it through SetDependencyState, and CheckDependenciesReady judges
 * a copy of it.
 */
#include "Vistrel/core/plugins/PluginTrack.h"

#include "Vistrel/core/product/IProduct.h"

#include <algorithm>

namespace Lumira {

void PluginTrack::OnPluginState(std::uint32_t pluginId, std::int32_t state) { SetDependencyState(pluginId, state); }

void PluginTrack::SetDependencies(std::vector<PluginID> ids)
{
    dependencyStates_.Clear();
    if (trackOwner_ == nullptr) {
        return;
    }
    for (PluginID id : ids) {
        IPlugin* plugin = trackOwner_->GetPlugin(id);
        if (plugin == nullptr) {
            continue;
        }
        dependencies_.Add(plugin);
        // Listening before the state is read: a dependency that becomes ready
        // in between is then seen either way.
        listener_.Listen(trackOwner_, EventType::Plugin, id, static_cast<IPluginEvent*>(this));
        dependencyStates_.Set(id, plugin->GetState());
    }
}

bool PluginTrack::SetDependencyState(PluginID id, std::int32_t state)
{
    // Lookup and write happen in one locked step, so when two threads report the same new state,
    // one gets true and the other false.
    return dependencyStates_.Locked([&](auto& states) {
        auto found = states.find(id);
        if (found == states.end() || found->second == state) {
            return false;
        }
        found->second = state;
        return true;
    });
}

bool PluginTrack::CheckDependenciesReady()
{
    auto states = dependencyStates_.Copy();
    // With no dependency recorded all_of is true, so the first check succeeds.
    bool ready = std::all_of(states.begin(), states.end(),
                             [](const auto& entry) { return entry.second == IPlugin::Ready; });
    if (!ready) {
        return false;
    }
    // The exchange yields the old value, 0 for the first caller and 1 afterwards, so a single
    // thread wins.
    return allReady_.exchange(1) == 0;
}

} // namespace Lumira
