// The product's plug-ins by identifier: one factory each, and the live
// instance made by the first request, started and kept until the product
// shuts them all down.
//
// One creation lock serialises every creation and start, re-entrant for its
// holder: a plug-in's constructor or start may ask for other plug-ins on its
// thread, which are made and started first, and these may ask for it back and
// get it as it is. Other threads get an instance only once its start has
// returned; they wait for the creation lock meanwhile. An instance enters the
// lookup map only once its start has returned, so Find (and
// IProduct::FindPlugin) answers null for a plug-in still starting, on every
// thread, its own included. Requests that can make nothing (no factory, a
// making that threw, or the shut-down began) never wait for the creation lock.
//
// A start raises plug-in events with the creation lock held, so an event
// handler (which holds the hub's dispatch lock) must not request a plug-in
// that may still be unmade: it would wait for the creation lock, the start for
// the dispatch lock. It requests the plug-in that raised the event (live, or
// being made further up its own thread, which a request hands out as it is)
// or one the product made at its start, and looks up any other with
// IProduct::FindPlugin, which never waits and finds only started ones. Nor may
// a constructor or start wait for another thread that asks for a plug-in not
// made yet.
//
// Lock order: the creation lock, then the factories', the instances' or the
// failed ids' lock.
#pragma once

#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/plugins/IPluginFactory.h"
#include "Vistrel/core/containers/LockedMap.h"
#include "Vistrel/core/plugins/PluginID.h"

#include <atomic>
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
    // factory, the factory made nothing (the next request tries again), for a
    // request of a plug-in by its own constructor, and once the shut-down
    // began. When the factory or the start throws, the id fails for good: this
    // and every later request answer false. A request during a plug-in's start
    // on its own thread gets it as it is.
    bool GetPlugin(PluginID id, IPlugin*& plugin);

    // The live instance only; null when there is none, while its start runs,
    // and for one whose making threw.
    IPlugin* Find(PluginID id) const;

    // Waits for a creation under way on another thread, then stops every
    // instance in ascending id order and deletes them, and what failed makings
    // left, in the same order. From then on requests make nothing: a job still
    // running while the product ends would make a plug-in nobody stops.
    void ShutdownAll();

    IApp* GetApp() const { return app_; }

private:
    // Makes and starts the plug-in with the creation lock held.
    bool Make(PluginID id, IPlugin*& plugin);
    // Fails the id of a making that threw, keeping what it made (stopped).
    void Fail(PluginID id, std::unique_ptr<IPlugin> made);

    bool HasFactory(PluginID id) const;

    IApp* const app_;
    IProduct* const product_;
    std::recursive_mutex creation_;
    // Changed under both locks (a making uses its factory under creation_
    // alone); read under either.
    mutable std::mutex factoriesMutex_;
    std::map<PluginID, std::unique_ptr<IPluginFactory>> factories_;
    LockedMap<PluginID, IPlugin*> instances_;
    // Under creation_, so only its holder sees them: the ids being made, null
    // while their factory runs, then the instance until its start returns.
    std::map<PluginID, IPlugin*> making_;
    // The ids whose factory or start threw, each with what its making left:
    // stopped, and kept for the shut-down to delete, since a plug-in made
    // during that start may hold it; null when the factory threw. Set under
    // creation_, read under its own lock alone.
    LockedMap<PluginID, IPlugin*> failed_;
    // Set under creation_, so no making is under way once it is seen set there.
    std::atomic<bool> shutDown_{false};
};

} // namespace Lumira
