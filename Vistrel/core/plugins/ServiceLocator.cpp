#include "Vistrel/core/plugins/ServiceLocator.h"

#include "Vistrel/core/plugins/PlugInBase.h"

namespace Lumira {

namespace {

// As the shut-down stops each plug-in: through the base's stop when it has one.
void StopPlugin(IPlugin* plugin)
{
    if (auto* base = dynamic_cast<PlugInBase*>(plugin)) {
        base->Stop();
    } else {
        plugin->OnStop();
    }
}

} // namespace

ServiceLocator::ServiceLocator(IApp* app, IProduct* product) : app_(app), product_(product) {}

ServiceLocator::~ServiceLocator() = default;

void ServiceLocator::Register(PluginID id, std::unique_ptr<IPluginFactory> factory)
{
    // The replaced factory goes only once no making uses it.
    std::lock_guard creation(creation_);
    std::lock_guard lock(factoriesMutex_);
    factories_[id] = std::move(factory);
}

bool ServiceLocator::HasFactory(PluginID id) const
{
    std::lock_guard lock(factoriesMutex_);
    const auto factory = factories_.find(id);
    return factory != factories_.end() && factory->second;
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
    // Nothing to make: answered without waiting for a making on another thread.
    if (shutDown_.load() || failed_.Contains(id) || !HasFactory(id)) {
        return false;
    }
    std::lock_guard lock(creation_);
    plugin = Find(id);
    if (plugin != nullptr) {
        return true;
    }
    if (const auto making = making_.find(id); making != making_.end()) {
        // Made on this thread, further up its stack.
        plugin = making->second;
        return plugin != nullptr;
    }
    // Failed while this request waited for the lock.
    if (shutDown_.load() || failed_.Contains(id)) {
        return false;
    }
    return Make(id, plugin);
}

bool ServiceLocator::Make(PluginID id, IPlugin*& plugin)
{
    IPluginFactory* make = nullptr;
    {
        std::lock_guard lock(factoriesMutex_);
        const auto factory = factories_.find(id);
        if (factory == factories_.end() || !factory->second) {
            return false;
        }
        make = factory->second.get();
    }
    // Taken out on every path.
    struct Marker {
        std::map<PluginID, IPlugin*>& making;
        const PluginID id;
        ~Marker() { making.erase(id); }
    } marker{making_, id};
    making_[id] = nullptr;
    std::unique_ptr<IPlugin> created;
    try {
        created.reset(make->Create(product_));
        if (!created) {
            return false;
        }
        making_[id] = created.get();
        created->SetReady();
    } catch (...) {
        Fail(id, std::move(created));
        return false;
    }
    instances_.Set(id, created.get());
    plugin = created.release();
    return true;
}

void ServiceLocator::Fail(PluginID id, std::unique_ptr<IPlugin> made)
{
    // Failed before its stop, so a request made during that stop answers false.
    IPlugin* kept = made.release();
    failed_.Set(id, kept);
    if (kept == nullptr) {
        return;
    }
    try {
        StopPlugin(kept);
    } catch (...) {
        // Stopped as far as it goes; it is kept all the same.
    }
}

void ServiceLocator::ShutdownAll()
{
    {
        std::lock_guard lock(creation_);
        shutDown_.store(true);
    }
    const std::map<PluginID, IPlugin*> instances = instances_.Copy();
    for (const auto& [id, plugin] : instances) {
        StopPlugin(plugin);
    }
    // What failed makings left was stopped when they failed; it is deleted in
    // id order with the rest.
    std::map<PluginID, IPlugin*> doomed = instances;
    for (const auto& [id, kept] : failed_.Copy()) {
        if (kept != nullptr) {
            doomed.emplace(id, kept);
        }
    }
    // Each leaves the map before it is deleted, so no lookup hands out a
    // deleted plug-in; the later ones stay reachable from earlier destructors.
    // A failed id stays failed.
    for (const auto& [id, plugin] : doomed) {
        if (!instances_.Erase(id)) {
            failed_.Set(id, nullptr);
        }
        delete plugin;
    }
    instances_.Clear();
}

} // namespace Lumira
