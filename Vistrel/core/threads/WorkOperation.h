// A posted job as its thread queues it and its caller holds it.
#pragma once

#include "Vistrel/core/jobs/Delegate.h"
#include "Vistrel/core/threads/DoneSignal.h"
#include "Vistrel/core/threads/IWorkToken.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

namespace Lumira {

class ILumiraThread;

class WorkOperation : public IWorkToken {
public:
    static constexpr std::int32_t Queued = 1;
    static constexpr std::int32_t Running = 2;
    static constexpr std::int32_t Done = 3;
    static constexpr std::int32_t Cancelled = 4;

    // How long a waiter waits for any completion of the thread before it looks
    // at its time-out.
    static constexpr std::int32_t WaitStretchMs = 15000;

    // Created by the threads only.
    WorkOperation(ILumiraThread* owner, std::uint32_t sequence, Delegate job, std::shared_ptr<DoneSignal> done,
                  bool quitMarker);

    // A time-out other than -1 gives up after the first 15-second stretch in
    // which no operation of the thread finished. Called on the thread that runs
    // the operations while this one is still queued or running, it cannot be
    // reached, so it answers "timed out" at once instead of blocking that thread.
    JobResult Wait(std::int32_t timeoutMs) override;
    std::int32_t Cancel() override;
    std::uint32_t GetId() const override { return sequence_; }
    JobResult GetResult() const override;
    std::int32_t GetProgress() const override { return progress_.load(); }
    void SetProgress(std::int32_t progress) override { progress_.store(progress); }
    std::int32_t GetState() const override { return state_.load(); }

    // Whether `other`, queued right behind this operation, supersedes it.
    virtual bool IsSameJob(const WorkOperation& other) const;
    // Runs the job (or its cancellation) on the owning thread.
    virtual JobResult Run();

    bool IsQuitMarker() const { return quitMarker_; }
    ILumiraThread* GetOwner() const { return owner_; }

private:
    std::atomic<std::int32_t> state_{Queued};
    const std::uint32_t sequence_;
    const Delegate job_;
    ILumiraThread* const owner_;
    mutable std::mutex resultMutex_;
    JobResult result_;
    const std::shared_ptr<DoneSignal> done_;
    const bool quitMarker_;
    std::atomic<std::int32_t> progress_{0};
};

} // namespace Lumira
