// What a worker thread shares with its operating-system thread: the two
// queues, the signals and the thread's identity. A worker that has to be left
// running after a stop keeps this alive, so it never touches a deleted object.
#pragma once

#include "Vistrel/core/threads/DoneSignal.h"
#include "Vistrel/core/threads/WorkOperation.h"

#include "Platform/async/Event.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace Lumira {

class WorkerState {
public:
    enum class Queue { Priority, Normal };

    // How long an idle worker sleeps before it looks at its queues anyway.
    static constexpr std::uint32_t IdleWakeMs = 15000;

    WorkerState();

    // 1 to 65537, then 1 again.
    std::uint32_t NextSequenceNumber();
    const std::shared_ptr<DoneSignal>& GetDoneSignal() const { return done_; }

    void Append(Queue queue, std::shared_ptr<WorkOperation> operation);
    // Takes the front operation; while the next one supersedes it, cancels it
    // and takes that one instead. The result becomes the current operation.
    std::shared_ptr<WorkOperation> Dequeue(Queue queue);
    // Takes `operation` back out while it still waits; false once a worker took it.
    bool Withdraw(Queue queue, const std::shared_ptr<WorkOperation>& operation);
    // Cancels and removes every queued operation, priority queue first.
    void Clear();

    // The handle: posts are accepted only while it is open.
    void OpenHandle() { hasHandle_.store(true); }
    bool HasHandle() const { return hasHandle_.load(); }
    // Closes the handle and queues the stop marker as one step, so an idle
    // worker either finds the marker or still sees the handle open.
    void CloseHandleAndAppend(std::shared_ptr<WorkOperation> marker);
    // True once the handle is closed and no priority work is left.
    bool ShouldEnd() const;

    // Wakes the worker after an append.
    void Wake();
    // Sleeps until woken or `timeoutMs` passes, then clears the wake signal.
    void WaitForWork(std::uint32_t timeoutMs);

    std::thread::id GetThreadId() const { return threadId_.load(); }
    void SetThreadId(std::thread::id id) { threadId_.store(id); }
    // Clears the id only when it is still `id` (a newer worker may own it).
    void ClearThreadId(std::thread::id id);

    // Workers whose body has not returned yet.
    int LiveWorkers() const { return liveWorkers_.load(); }
    void WorkerStarted() { ++liveWorkers_; }
    void WorkerEnded() { --liveWorkers_; }

private:
    std::deque<std::shared_ptr<WorkOperation>>& QueueOf(Queue queue);

    mutable std::mutex mutex_;
    std::deque<std::shared_ptr<WorkOperation>> priority_;
    std::deque<std::shared_ptr<WorkOperation>> normal_;
    std::shared_ptr<WorkOperation> current_;
    std::atomic<bool> hasHandle_{false};
    std::atomic<std::uint32_t> sequence_{0};
    std::shared_ptr<DoneSignal> done_;
    Platform::Event wake_{true, false};
    std::atomic<std::thread::id> threadId_{};
    std::atomic<int> liveWorkers_{0};
};

} // namespace Lumira
