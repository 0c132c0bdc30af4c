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
    std::lock_guard lock(creation_);
    plugin = Find(id);
    if (plugin != nullptr) {
        return true;
    }
    if (shutDown_) {
        return false;
    }
    auto factory = factories_.find(id);
    if (factory == factories_.end() || !factory->second) {
        return false;
    }
    IPlugin* created = factory->second->Create(product_);
    if (created == nullptr) {
        return false;
    }
    instances_.Locked([&](auto& instances) { instances.try_emplace(id, created); });
    created->SetReady();
    plugin = created;
    return true;
}

void ServiceLocator::ShutdownAll()
{
    {
        std::lock_guard lock(creation_);
        shutDown_ = true;
    }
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
