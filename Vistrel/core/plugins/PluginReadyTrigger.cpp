/*
 * Calls the callback with its fixed argument when a dependency reports a state and the readiness
 * check passes, which can happen more than once. The mutex guards the callback and the count of
 * running calls, by which Stop waits for them to finish.
 */
#include "Vistrel/core/plugins/PluginReadyTrigger.h"

namespace Lumira {

PluginReadyTrigger::PluginReadyTrigger(IProduct* owner, Callback callback, std::int32_t argument)
    : PluginTrack(owner), callback_(std::move(callback)), argument_(argument)
{
}

PluginReadyTrigger::~PluginReadyTrigger() { Stop(); }

void PluginReadyTrigger::SetDependencies(std::vector<PluginID> ids)
{
    // Earlier registrations go, so a plug-in's report is not delivered twice.
    StopTracking();
    PluginTrack::SetDependencies(std::move(ids));
}

bool PluginReadyTrigger::FireWhenReady()
{
    Callback callback;
    {
        std::lock_guard lock(mutex_);
        if (!callback_ || !CheckDependenciesReady()) {
            return false;
        }
        // Copied and counted under the lock but called outside it, so Stop can clear the member
        // while the copy still runs.
        callback = callback_;
        ++running_;
    }
    callback(argument_);
    std::lock_guard lock(mutex_);
    --running_;
    idle_.notify_all();
    return true;
}

void PluginReadyTrigger::Stop()
{
    StopTracking();
    std::unique_lock lock(mutex_);
    callback_ = nullptr;
    // Must not be reached from inside the callback: that call keeps the count at 1 or more, so the
    // wait would never end.
    idle_.wait(lock, [this] { return running_ == 0; });
}

void PluginReadyTrigger::OnPluginState(std::uint32_t pluginId, std::int32_t state)
{
    SetDependencyState(pluginId, state);
    FireWhenReady();
}

} // namespace Lumira
