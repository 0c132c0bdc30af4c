// A thread's signal for finished operations, lent to each of its operations.
// Waiters wake at every completion and re-check their own operation. Counting
// completions, instead of keeping a set/reset flag, lets a waiter sleep until
// the next one: a flag left set by the last completion would make a waiter on
// an operation that never runs spin and never reach its time-out.
#pragma once

#include "Platform/core/Clock.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace Lumira {

class DoneSignal {
public:
    // An operation of the thread has finished.
    void Set();

    std::uint64_t Completions() const;

    // Waits up to `timeout` (on the process clock) for a completion later than
    // `seen`, and moves `seen` to the latest one. False when the time ran out.
    bool WaitForCompletion(std::uint64_t& seen, Platform::Milliseconds timeout);

    // The thread that runs the operations (none while no thread serves them).
    void SetServingThread(std::thread::id id) { serving_.store(id); }
    bool IsServingThread() const { return serving_.load() == std::this_thread::get_id(); }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t completions_ = 0;
    std::atomic<std::thread::id> serving_{};
};

} // namespace Lumira
