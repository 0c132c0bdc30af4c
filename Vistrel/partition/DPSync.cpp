#include "Vistrel/partition/DPSync.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"

#include <memory>
#include <mutex>

namespace Lumira {

namespace {

struct ProcessState {
    std::mutex mutex;
    std::unique_ptr<DPSync> sync;
    std::atomic<bool> owner{false};
};

ProcessState& State()
{
    static ProcessState state;
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        DPSync::Destroy();
                                        DPSync::SetOwner(false);
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

DPSync::DPSync(IProduct* product, IStorage* storage, IDesktopPartition* partition, std::uint64_t createdTick)
    : product_(product), storage_(storage), partition_(partition), createdTick_(createdTick)
{
    (void)product_;
    (void)storage_;
    (void)partition_;
}

void DPSync::StartOwnerThread() { ownerThreadStarted_.store(true); }

DPSync* DPSync::Get()
{
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    return state.sync.get();
}

DPSync* DPSync::CreateIfNone(IProduct* product, IStorage* storage, IDesktopPartition* partition)
{
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.sync) {
        state.sync = std::make_unique<DPSync>(product, storage, partition, Platform::GetClock().TickCount64());
    }
    return state.sync.get();
}

void DPSync::Destroy()
{
    ProcessState& state = State();
    std::unique_ptr<DPSync> gone;
    {
        std::lock_guard lock(state.mutex);
        gone = std::move(state.sync);
    }
}

bool DPSync::IsOwner() { return State().owner.load(); }

void DPSync::SetOwner(bool owner) { State().owner.store(owner); }

} // namespace Lumira
