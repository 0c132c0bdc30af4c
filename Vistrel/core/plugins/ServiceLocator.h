// The product's plug-ins by identifier: one factory each, and the live
// instance made by the first request, started and kept until the product
// shuts them all down.
//
// One plain lock guards the factories, the instances and the plug-ins being
// made; a plug-in's constructor and its start run outside it, since both may
// ask for other plug-ins. A request for a plug-in that another thread is
// making waits until it is recorded; one that arrives during its start gets it
// at once.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/IPluginFactory.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/plugins/PluginID.h"
#include "Vistrel/core/threads/WeakLink.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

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
    // factory or the factory made nothing, and for a request of a plug-in by
    // its own constructor.
    bool GetPlugin(PluginID id, IPlugin*& plugin);

    // The live instance only; null when there is none.
    IPlugin* Find(PluginID id) const;

    // Waits for the plug-ins being made or started on other threads, then
    // stops every instance in ascending id order and deletes them in the same
    // order. From then on requests make nothing: a job still running while the
    // product ends would make a plug-in nobody stops.
    void ShutdownAll();

    IApp* GetApp() const { return app_; }

private:
    IApp* const app_;
    IProduct* const product_;
    // Shared with a making under way, which a replacement must not delete.
    std::map<PluginID, std::shared_ptr<IPluginFactory>> factories_;
    LockedMap<PluginID, IPlugin*> instances_;
    std::mutex creation_;
    std::condition_variable made_;
    // The ids being made, by the thread making each; under creation_.
    std::map<PluginID, std::thread::id> making_;
    // Held by each request that makes a plug-in, until it has started; cut
    // for good by the shut-down, which waits for those of other threads.
    WeakLinkOwner<ServiceLocator> requests_{this};
};

} // namespace Lumira
