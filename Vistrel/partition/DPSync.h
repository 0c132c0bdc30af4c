// Which process of the session acts on window events for desktop
// partitioning: the one whose owner thread holds a named mutex. The others
// keep waiting and take over when the owner stops or dies. One object per
// process, made by the partition plug-in's start and destroyed by its stop;
// its owner thread starts once the plug-in is ready. The test fixture's reset
// clears the object and the flag.
#pragma once

#include "Platform/async/Event.h"
#include "Platform/core/WinTypes.h"
#include "Platform/shm/NamedMutex.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

namespace Lumira {

class IDesktopPartition;
class IProduct;
class IStorage;

// Whether this process owns partitioning now; read on every window event.
bool IsPartitionOwner();

class DPSync {
public:
    // Held by the owner thread: its holder owns partitioning.
    static constexpr const char* OwnerMutexName = "DP-862B5ADA-B38E-4F45-B2D0-19622AE6893";
    // Exists while the owner thread runs, for other processes to find.
    static constexpr const char* OwnerEventName = "DP_Owner_7D46CD6A-EB9B-40AA-9291-8D428727CCF6";
    // Exists while the plug-in runs; never taken.
    static constexpr const char* PresenceMutexName = "DP_Sync_Mutex-862B5ADA-B38E-4F45-B2D0-19622AE6893";
    static constexpr DWORD WaitStepMs = 5000;

    explicit DPSync(std::uint64_t createdTick = 0);
    virtual ~DPSync();
    DPSync(const DPSync&) = delete;
    DPSync& operator=(const DPSync&) = delete;

    // Starts the owner thread unless this object started one already (or was stopped).
    void EnsureOwnerThread();
    // The plug-in's start of the owner thread; only recorded while owner
    // threads are off for a test of the plug-in alone.
    void StartOwnerThread();
    bool IsOwnerThreadRunning() const;
    // Closes the presence mutex; ends the owner thread, which releases the
    // ownership when it had it. Returns once the thread has ended.
    void Stop();
    std::uint64_t CreatedTick() const { return createdTick_; }

    // The process-wide object; null when none was made.
    static DPSync* Get();
    // Makes it unless there is one; the one the process has.
    static DPSync* CreateIfNone(IProduct* product, IStorage* storage, IDesktopPartition* partition);
    static void Destroy();

    // The ownership flag: set only while this process owns partitioning.
    static bool IsOwner() { return IsPartitionOwner(); }
    // For tests of the plug-in, which decide ownership themselves.
    static void SetOwner(bool owner);
    static void SetOwnerThreadsForTest(bool allowed);

private:
    void OwnerThreadProc();

    mutable std::mutex mutex_;
    std::uint64_t createdTick_;
    std::unique_ptr<Platform::NamedMutex> presence_;
    // Made before the thread starts, so a Stop right after the start is never missed.
    Platform::Event stop_{true};
    std::thread ownerThread_;
    bool started_ = false;
    bool stopped_ = false;
};

} // namespace Lumira
