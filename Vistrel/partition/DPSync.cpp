/*
 * A background thread competes for a named mutex and mirrors the result in an atomic flag, which
 * IsPartitionOwner reads without a lock. The process-wide object sits behind its own mutex, apart
 * from the one that guards an object's start and stop. Stopping is final: a stopped object starts
 * no new thread, so a restart needs Destroy and then CreateIfNone.
 */
#include "Vistrel/partition/DPSync.h"

#include "Platform/core/Clock.h"
#include "Platform/core/ProcessReset.h"
#include "Platform/shm/EventOrMutexWait.h"
#include "Platform/shm/NamedEvent.h"

#include <atomic>

namespace Lumira {

namespace {

std::atomic<bool> g_owner{false};
std::atomic<bool> g_ownerThreadsAllowed{true};

struct ProcessState {
    std::mutex mutex;
    std::unique_ptr<DPSync> sync;
};

ProcessState& State()
{
    static ProcessState state;
    // The static makes the registration happen once, at the first use of the state.
    static const bool registered = (Platform::RegisterProcessReset([] {
                                        DPSync::Destroy();
                                        DPSync::SetOwner(false);
                                        g_ownerThreadsAllowed = true;
                                    }),
                                    true);
    (void)registered;
    return state;
}

} // namespace

bool IsPartitionOwner()
{
    return g_owner.load();
}

DPSync::DPSync(std::uint64_t createdTick)
    : createdTick_(createdTick), presence_(Platform::NamedMutex::Create(PresenceMutexName))
{
}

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

void DPSync::StartOwnerThread()
{
    if (g_ownerThreadsAllowed.load()) {
        EnsureOwnerThread();
        return;
    }
    // Marked as started without a thread, so that callers checking IsOwnerThreadRunning do not try
    // again at each event.
    std::lock_guard lock(mutex_);
    started_ = true;
}

bool DPSync::IsOwnerThreadRunning() const
{
    std::lock_guard lock(mutex_);
    return started_ && !stopped_;
}

void DPSync::Stop()
{
    // Moved out under the lock but joined after it, so IsOwnerThreadRunning is not blocked
    // meanwhile; a second Stop finds nothing to join.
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
        // Once the mutex is held, or if it could not be created, the loop waits for the stop event
        // alone.
        Platform::NamedMutex* wanted = !holding && ownerMutex ? ownerMutex.get() : nullptr;
        const DWORD woke = Platform::WaitForEventOrMutex(stop_, wanted, WaitStepMs);
        if (woke == WAIT_OBJECT_0) {
            break;
        }
        // A mutex left by an owner that died is ours as it stands: taking it a
        // second time would need a second release.
        if (woke == WAIT_OBJECT_0 + 1 || woke == WAIT_ABANDONED + 1) {
            holding = true;
            g_owner = true;
        }
    }
    if (holding) {
        // The flag drops before the mutex is released, so this process stops acting as owner
        // before another can take over.
        g_owner = false;
        ownerMutex->Release();
    }
}

DPSync* DPSync::Get()
{
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    return state.sync.get();
}

DPSync* DPSync::CreateIfNone(IProduct*, IStorage*, IDesktopPartition*)
{
    ProcessState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.sync) {
        state.sync = std::make_unique<DPSync>(Platform::GetClock().TickCount64());
    }
    return state.sync.get();
}

void DPSync::Destroy()
{
    ProcessState& state = State();
    // Declared outside the block so that the object, whose destructor joins the owner thread, dies
    // after the state's lock is free.
    std::unique_ptr<DPSync> gone;
    {
        std::lock_guard lock(state.mutex);
        gone = std::move(state.sync);
    }
}

void DPSync::SetOwner(bool owner)
{
    g_owner = owner;
}

void DPSync::SetOwnerThreadsForTest(bool allowed)
{
    State();
    g_ownerThreadsAllowed = allowed;
}

} // namespace Lumira
