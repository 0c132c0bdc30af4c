// The base of every plug-in: identifier, life-cycle state, owner product,
// listener parts for the three event kinds and dependency tracking.
#pragma once

#include "Vistrel/core/events/IDataEvent.h"
#include "Vistrel/core/plugins/IPlugin.h"
#include "Vistrel/core/events/ISystemEvent.h"
#include "Vistrel/core/plugins/PluginTrack.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace Lumira {

class IProduct;

class PlugInBase : public PluginTrack, public ISystemEvent, public IDataEvent, public IPlugin {
public:
    PlugInBase(IProduct* owner, PluginID id);
    ~PlugInBase() override;
    PlugInBase(const PlugInBase&) = delete;
    PlugInBase& operator=(const PlugInBase&) = delete;

    // Each plug-in names itself; the base has no name.
    virtual bool GetName(std::string& name) const;
    // Stopping (2) and stopped (3), each announced through the owner, with
    // OnStop in between.
    virtual void Stop();

    void OnSystemEvent(std::uint32_t, const SystemEventArgs*) override {}
    void OnDataEvent(std::uint32_t, const DataEventArgs*) override {}

    PluginID GetId() const override { return id_; }
    // The base goes straight to ready without announcing it.
    std::int32_t SetReady() override { return state_.exchange(Ready); }
    std::int32_t GetState() const override { return state_.load(); }
    std::uint32_t AddRef() override { return ++refCount_; }
    std::uint32_t Release() override { return --refCount_; }
    void OnStop() override {}

protected:
    IProduct* GetOwner() const { return owner_; }
    // Sets the state and announces it when it changed; true when it changed.
    bool ChangeState(std::int32_t state);
    void Announce(std::int32_t state);

private:
    std::atomic<std::uint32_t> refCount_{0};
    IProduct* owner_;
    PluginID id_;
    std::atomic<std::int32_t> state_{Created};
};

} // namespace Lumira
