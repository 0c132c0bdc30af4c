#include "Vistrel/core/plugins/ServiceLocator.h"

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

ServiceLocator::ServiceLocator(IApp* app, IProduct* product) : app_(app), product_(product) {}

ServiceLocator::~ServiceLocator() = default;

void ServiceLocator::Register(PluginID id, std::unique_ptr<IPluginFactory> factory)
{
    std::lock_guard lock(creation_);
    factories_[id] = std::move(factory);
}

IPlugin* ServiceLocator::Find(PluginID id) const
{
    IPlugin* plugin = nullptr;
    instances_.Get(id, plugin);
    return plugin;
}

bool ServiceLocator::GetPlugin(PluginID id, IPlugin*& plugin)
{
    plugin = Find(id);
    if (plugin != nullptr) {
        return true;
    }
    const auto request = requests_.Link().Hold();
    if (!request) {
        return false; // shut down
    }
    const std::thread::id self = std::this_thread::get_id();
    std::shared_ptr<IPluginFactory> factory;
    {
        std::unique_lock lock(creation_);
        for (;;) {
            plugin = Find(id);
            if (plugin != nullptr) {
                return true;
            }
            const auto making = making_.find(id);
            if (making == making_.end()) {
                break;
            }
            if (making->second == self) {
                return false;
            }
            made_.wait(lock);
        }
        const auto found = factories_.find(id);
        if (found == factories_.end() || !found->second) {
            return false;
        }
        factory = found->second;
        making_.emplace(id, self);
    }
    IPlugin* created = factory->Create(product_);
    {
        std::lock_guard lock(creation_);
        if (created != nullptr) {
            instances_.Locked([&](auto& instances) { instances.try_emplace(id, created); });
        }
        making_.erase(id);
    }
    made_.notify_all();
    if (created == nullptr) {
        return false;
    }
    created->SetReady();
    plugin = created;
    return true;
}

void ServiceLocator::ShutdownAll()
{
    requests_.Cut();
    const std::map<PluginID, IPlugin*> instances = instances_.Copy();
    for (const auto& [id, plugin] : instances) {
        if (auto* base = dynamic_cast<PlugInBase*>(plugin)) {
            base->Stop();
        } else {
            plugin->OnStop();
        }
    }
    // Each leaves the map before it is deleted, so no lookup hands out a
    // deleted plug-in; the later ones stay reachable from earlier destructors.
    for (const auto& [id, plugin] : instances) {
        instances_.Erase(id);
        delete plugin;
    }
    instances_.Clear();
}

} // namespace Lumira
