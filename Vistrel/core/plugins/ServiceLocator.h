// The product's plug-ins by identifier: one factory each, and the live
// instance made by the first request, started and kept until the product
// shuts them all down.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/IPluginFactory.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/plugins/PluginID.h"

#include <map>
#include <memory>
#include <mutex>

namespace Lumira {

class IApp;
class IProduct;

class ServiceLocator {
public:
    ServiceLocator(IApp* app, IProduct* product);
    // Deletes the factories; instances still held are the product's to stop.
    ~ServiceLocator();
    ServiceLocator(const ServiceLocator&) = delete;
    ServiceLocator& operator=(const ServiceLocator&) = delete;

    // Replaces (and deletes) a factory registered under the id before.
    void Register(PluginID id, std::unique_ptr<IPluginFactory> factory);

    // The live instance, or one made now by the id's factory and started
    // (SetReady) before it is handed out. False with null when the id has no
    // factory or the factory made nothing. A plug-in's start may ask for
    // other plug-ins on the same thread.
    bool GetPlugin(PluginID id, IPlugin*& plugin);

    // The live instance only; null when there is none.
    IPlugin* Find(PluginID id) const;

    // Stops every instance in ascending id order, then deletes them in the
    // same order. From then on requests make nothing: a job
    // still running while the product ends would make a plug-in nobody stops.
    void ShutdownAll();

    IApp* GetApp() const { return app_; }

private:
    IApp* const app_;
    IProduct* const product_;
    std::map<PluginID, std::unique_ptr<IPluginFactory>> factories_;
    LockedMap<PluginID, IPlugin*> instances_;
    // Serialises creations; re-entrant for nested requests.
    std::recursive_mutex creation_;
    bool shutDown_ = false; // under creation_
};

} // namespace Lumira
