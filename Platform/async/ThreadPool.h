// The process's pool of worker threads. It adds a thread whenever work is
// posted and no thread is free, so work that blocks a pool thread while it
// waits for later pool work cannot starve the pool. Threads beyond the idle
// cap leave once they run out of work.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>

namespace Platform {

class ThreadPool {
public:
    // The pool behind resume_background(); joined at process exit.
    static ThreadPool& Instance();

    // idleCap: how many idle threads are kept waiting for work (at least 1).
    explicit ThreadPool(std::size_t idleCap = DefaultIdleCap());
    // Runs everything already posted, then joins the threads.
    ~ThreadPool();
    ThreadPool(const ThreadPool&) = delete;
    ThreadPool& operator=(const ThreadPool&) = delete;

    // Queues `work`; an exception thrown by it is logged and goes no further.
    void Post(std::function<void()> work);

    // True when the calling thread is one of this pool's workers.
    bool IsWorkerThread() const noexcept;

    static std::size_t DefaultIdleCap();

private:
    struct Shared;
    static void SpawnLocked(const std::shared_ptr<Shared>& shared);
    static void RunWorker(const std::shared_ptr<Shared>& shared);
    static bool SpinForWork(Shared& shared, std::unique_lock<std::mutex>& lock);

    std::shared_ptr<Shared> shared_;
};

} // namespace Platform
