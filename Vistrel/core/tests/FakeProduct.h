// A product for the core's tests: routes events through a real aggregator and
// finds or creates plug-ins from registered factories.
#pragma once

#include "Vistrel/core/events/EventAggregator.h"
#include "Vistrel/core/plugins/IPluginFactory.h"
#include "Vistrel/core/product/IProduct.h"

#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace Lumira::Testing {

// Owns its plug-ins and hands them out by id: GetPlugin makes one on first request, FindPlugin
// only looks. Events raised here go to the same aggregator that AddListener and RemoveListener
// use. There is no application behind it, so GetApp returns null and hot keys are refused.
class FakeProduct : public IProduct {
public:
    ~FakeProduct() override;
    // A derived product whose parts the plug-ins use deletes them first.
    void DeletePlugins();

    // Takes over the factory, and has to come before the first GetPlugin for the id, which
    // otherwise returns null. A second call for the same id destroys the earlier factory.
    void Register(PluginID id, std::unique_ptr<IPluginFactory> factory)
    {
        std::lock_guard lock(pluginsMutex_);
        factories_[id] = std::move(factory);
    }

    EventAggregator& Aggregator() { return aggregator_; }
    // Returns a copy, so the caller can compare it while other threads go on raising events.
    std::vector<std::pair<std::uint32_t, std::int32_t>> PluginEvents()
    {
        std::lock_guard lock(mutex_);
        return pluginEvents_;
    }

    std::int32_t GetRunState() const override { return Running; }
    std::int32_t GetProductValue() const override { return 0; }
    IPlugin* GetPlugin(PluginID id) override
    {
        if (IPlugin* live = FindPlugin(id)) {
            return live;
        }
        IPluginFactory* factory = nullptr;
        {
            std::lock_guard lock(pluginsMutex_);
            // A plug-in's threads may still look plug-ins up while they are deleted: none is made anew.
            auto found = factories_.find(id);
            if (deleting_ || found == factories_.end()) {
                return nullptr;
            }
            factory = found->second.get();
        }
        // Made without the lock, because a plug-in may look up others while it is built, and
        // locking a std::mutex twice on one thread is undefined.
        IPlugin* created = factory->Create(this);
        {
            std::lock_guard lock(pluginsMutex_);
            plugins_[id] = created;
        }
        // Comes after the map entry, so code that reacts to the ready state can already find the
        // plug-in.
        created->SetReady();
        return created;
    }
    IPlugin* FindPlugin(PluginID id) override
    {
        std::lock_guard lock(pluginsMutex_);
        auto found = plugins_.find(id);
        // An entry can hold null while DeletePlugins runs, so a plug-in being deleted is reported
        // as absent.
        return found == plugins_.end() ? nullptr : found->second;
    }
    std::string GetName(std::int32_t) override { return {}; }
    bool Initialize() override { return true; }
    void Shutdown() override {}
    void OnSystemEvent(std::uint32_t id, const SystemEventArgs* args) override { aggregator_.FireSystemEvent(id, args); }
    void RaiseData(std::uint32_t id, const DataEventArgs* args) override { aggregator_.FireDataEvent(id, args); }
    void RaiseData2(std::uint32_t id, const DataEventArgs* args) override { aggregator_.FireDataEvent2(id, args); }
    void RaisePluginEvent(std::uint32_t id, std::int32_t state) override
    {
        {
            // Held for the record only; listeners called under it could not raise a plug-in event
            // or read PluginEvents themselves.
            std::lock_guard lock(mutex_);
            pluginEvents_.emplace_back(id, state);
        }
        aggregator_.FirePluginEvent(id, state);
    }
    void SetActivePresenter(Object*) override {}
    void ClearActivePresenter(Object*) override {}
    bool RegisterHotKey(std::int32_t, UINT, UINT) override { return false; }
    bool UnregisterHotKey(std::int32_t) override { return false; }
    void FormatText(std::string_view) override {}
    IApp* GetApp() override { return nullptr; }
    void AddListener(EventType type, std::uint32_t id, IEvent* listener) override
    {
        aggregator_.AddListener(type, id, listener);
    }
    void RemoveListener(EventType type, std::uint32_t id, IEvent* listener) override
    {
        aggregator_.RemoveListener(type, id, listener);
    }

private:
    EventAggregator aggregator_;
    std::map<PluginID, std::unique_ptr<IPluginFactory>> factories_;
    std::map<PluginID, IPlugin*> plugins_;
    // Guards the two maps and `deleting_`; never held while a plug-in is made or deleted.
    std::mutex pluginsMutex_;
    // Stays set until DeletePlugins has emptied the map, after which GetPlugin can create plug-ins
    // again.
    bool deleting_ = false;
    std::mutex mutex_;
    std::vector<std::pair<std::uint32_t, std::int32_t>> pluginEvents_;
};

} // namespace Lumira::Testing
