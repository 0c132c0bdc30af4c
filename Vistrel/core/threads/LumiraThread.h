// The worker thread that runs jobs for the product, most plug-ins and the tray:
// a priority queue emptied before a normal queue, supersession of queued jobs,
// and a wake signal to sleep on when there is nothing to do.
#pragma once

#include "Vistrel/core/threads/ILumiraThread.h"
#include "Vistrel/core/threads/WorkerState.h"

#include <memory>
#include <mutex>
#include <thread>
#include <type_traits>

namespace Lumira {

class LumiraThread : public ILumiraThread {
public:
    // The wait every owner gives a stopping worker.
    static constexpr std::uint32_t StopWaitMs = 2000;

    LumiraThread();
    // Owners stop the thread first; a thread still running is stopped here.
    ~LumiraThread() override;
    LumiraThread(const LumiraThread&) = delete;
    LumiraThread& operator=(const LumiraThread&) = delete;

    // Throws std::bad_exception ("bad exception") when the worker takes no posts.
    JobResult Execute(const Delegate& job) override;
    void Post(PostKind kind, const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    void PostWithToken(const Delegate& job, std::shared_ptr<IWorkToken>* token) override;
    bool IsInThread() const override;
    void Start() override;
    // The worker ends at a marker queued behind the priority work. When it has
    // not got there within the wait (a wait of 0 does not wait), the thread is
    // left to end on its own: it takes no more posts, its queued work is
    // cancelled, it counts as stopped and the stop is logged. A thread cannot
    // be ended safely from outside.
    void Stop(std::uint32_t waitMs) override;
    void ClearJobs() override;

    virtual bool IsRunning() const;
    virtual bool Enqueue(const std::shared_ptr<WorkOperation>& operation, WorkerState::Queue queue);

    // Stops and deletes a LumiraThread (or a thread derived from it) and clears
    // the holder; any other thread is left alone.
    static void StopAndDelete(ILumiraThread*& holder);
    template <class T>
        requires std::is_base_of_v<ILumiraThread, T>
    static void StopAndDelete(std::unique_ptr<T>& holder)
    {
        if (dynamic_cast<LumiraThread*>(holder.get()) == nullptr) {
            return;
        }
        std::unique_ptr<T> thread = std::move(holder);
        thread->Stop(StopWaitMs);
    }

protected:
    const std::shared_ptr<WorkerState>& State() const { return state_; }
    std::shared_ptr<WorkOperation> MakeOperation(const Delegate& job, bool quitMarker);
    // The thread object while a worker runs; guarded by ThreadLock().
    std::thread& ThreadObject() { return thread_; }
    std::mutex& ThreadLock() { return threadMutex_; }
    // Ends a worker whose thread object was taken out by a stop: waits for the
    // marker, then joins, or leaves the thread to end on its own.
    void FinishStop(std::thread worker, const std::shared_ptr<WorkOperation>& marker, std::uint32_t waitMs);

private:
    static void WorkerProc(std::shared_ptr<WorkerState> state);

    std::shared_ptr<WorkerState> state_;
    std::mutex threadMutex_;
    std::thread thread_;
};

} // namespace Lumira
