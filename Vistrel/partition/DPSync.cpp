#include "Vistrel/partition/DPSync.h"

#include "Platform/shm/EventOrMutexWait.h"
#include "Platform/shm/NamedEvent.h"

#include <atomic>
#include <cstdint>

namespace Lumira {

namespace {

std::atomic<std::int32_t> g_ownerFlag{0};

} // namespace

bool IsPartitionOwner()
{
    return g_ownerFlag.load() == 1;
}

DPSync::DPSync() : presence_(Platform::NamedMutex::Create(PresenceMutexName)) {}

DPSync::~DPSync()
{
    Stop();
}

void DPSync::EnsureOwnerThread()
{
    std::lock_guard lock(mutex_);
    if (started_ || stopped_) {
        return;
    }
    started_ = true;
    ownerThread_ = std::thread([this] { OwnerThreadProc(); });
}

bool DPSync::IsOwner() const
{
    return IsPartitionOwner();
}

void DPSync::Stop()
{
    std::thread ending;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        presence_.reset();
        ending = std::move(ownerThread_);
    }
    if (ending.joinable()) {
        // The thread's wait wakes at once, and only it may release the mutex.
        stop_.Set();
        ending.join();
    }
}

void DPSync::OwnerThreadProc()
{
    auto ownerMutex = Platform::NamedMutex::Create(OwnerMutexName);
    auto ownerEvent = Platform::NamedEvent::Create(OwnerEventName);
    bool holding = false;
    for (;;) {
        Platform::NamedMutex* wanted = !holding && ownerMutex ? ownerMutex.get() : nullptr;
        const DWORD woke = Platform::WaitForEventOrMutex(stop_, wanted, WaitStepMs);
        if (woke == WAIT_OBJECT_0) {
            break;
        }
        // A mutex left by an owner that died is ours as it stands: taking it a
        // second time would need a second release.
        if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_ABANDONED + 1) {
            holding = true;
            g_ownerFlag.exchange(1);
        }
    }
    if (holding) {
        g_ownerFlag.exchange(0);
        ownerMutex->Release();
    }
}

} // namespace Lumira
