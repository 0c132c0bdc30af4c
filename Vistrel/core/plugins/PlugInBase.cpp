/*
 * Keeps a plug-in's life-cycle state and reports it to the owner product as an event of id and
 * state. The state is stored before it is announced, so listeners do not run ahead of it.
 */
#include "Vistrel/core/plugins/PlugInBase.h"

#include "Vistrel/core/product/IProduct.h"

namespace Lumira {

PlugInBase::PlugInBase(IProduct* owner, PluginID id) : PluginTrack(owner), owner_(owner), id_(id) {}

PlugInBase::~PlugInBase() { StopTracking(); }

bool PlugInBase::GetName(std::string&) const { return false; }

void PlugInBase::Stop()
{
    state_.store(Stopping);
    Announce(Stopping);
    OnStop();
    state_.store(Stopped);
    Announce(Stopped);
}

bool PlugInBase::ChangeState(std::int32_t state)
{
    // The exchange compares and writes in one step: if two threads both set Ready from Starting,
    // only the first sees Starting and announces.
    if (state_.exchange(state) == state) {
        return false;
    }
    Announce(state);
    return true;
}

void PlugInBase::Announce(std::int32_t state)
{
    if (owner_ != nullptr) {
        owner_->RaisePluginEvent(id_, state);
    }
}

} // namespace Lumira
