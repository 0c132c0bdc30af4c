// Which process owns desktop partitioning: only the owner answers window
// events. One object per process, made by the partition plug-in's start and
// destroyed by its stop; the ownership thread that takes the shared mutex and
// sets the flag belongs to this object and is started after the plug-in is
// ready. The test fixture's reset clears the object and the flag.
#pragma once

#include "Platform/core/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <string_view>

namespace Lumira {

class IDesktopPartition;
class IProduct;
class IStorage;

class DPSync {
public:
    static constexpr std::string_view MutexName = "DP_Sync_Mutex-862B5ADA-B38E-4F45-B2D0-19622AE6893";

    DPSync(IProduct* product, IStorage* storage, IDesktopPartition* partition, std::uint64_t createdTick);

    // Starts the ownership thread unless it runs. Until the thread exists the
    // flag stays as it is, so no process acts on window events.
    void StartOwnerThread();
    bool IsOwnerThreadRunning() const { return ownerThreadStarted_.load(); }
    std::uint64_t CreatedTick() const { return createdTick_; }

    // The process-wide object; null when none was made.
    static DPSync* Get();
    // Makes it unless there is one; the one the process has.
    static DPSync* CreateIfNone(IProduct* product, IStorage* storage, IDesktopPartition* partition);
    static void Destroy();

    // The ownership flag: set only while this process owns partitioning.
    static bool IsOwner();
    static void SetOwner(bool owner);

private:
    IProduct* product_;
    IStorage* storage_;
    IDesktopPartition* partition_;
    std::uint64_t createdTick_;
    std::atomic<bool> ownerThreadStarted_{false};
};

} // namespace Lumira
