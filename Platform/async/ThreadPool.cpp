#include "Platform/async/ThreadPool.h"

#include "Platform/async/SpinWait.h"

#include "Platform/core/DebugOutput.h"
#include "Platform/core/FailureText.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace Platform {

namespace {

// A runaway producer must not exhaust the process; past this, work queues.
constexpr std::size_t kMaxThreads = 1024;
// How long exit waits for work still running before it gives up on it.
constexpr std::chrono::seconds kExitGrace{10};

// A caller that waits for one job often posts the next within microseconds;
// a worker that sleeps at once would then need a wake-up for it.
constexpr std::chrono::microseconds kIdleSpin{50};

// The pool (its shared part) whose worker this thread is, if any.
thread_local const void* workerOf = nullptr;

} // namespace

// Workers hold the shared part too, so a worker left running at exit never
// touches freed memory.
struct ThreadPool::Shared {
    explicit Shared(std::size_t cap) : idleCap(cap < 1 ? 1 : cap) {}

    std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable workerLeft;
    std::deque<std::function<void()>> queue;
    std::unordered_map<std::thread::id, std::thread> running;
    std::vector<std::thread> finished;
    std::size_t idle = 0;
    std::size_t idleCap;
    bool stopping = false;
    // Idle workers spinning for work (counted in `idle` too); at most one.
    std::size_t spinners = 0;
    // Bumped by every Post, so a spinner sees new work without the lock.
    std::atomic<std::uint64_t> posted{0};
    AdaptiveSpin idleSpin{kIdleSpin};
};

ThreadPool& ThreadPool::Instance()
{
    static ThreadPool pool;
    return pool;
}

std::size_t ThreadPool::DefaultIdleCap()
{
    unsigned cores = std::thread::hardware_concurrency();
    return cores < 4 ? 4 : cores;
}

ThreadPool::ThreadPool(std::size_t idleCap) : shared_(std::make_shared<Shared>(idleCap)) {}

ThreadPool::~ThreadPool()
{
    std::unique_lock lock(shared_->mutex);
    shared_->stopping = true;
    shared_->workReady.notify_all();
    // Exit may be reached from inside a job; that worker cannot wait for itself.
    const std::size_t self = shared_->running.count(std::this_thread::get_id());
    // Real time on purpose: at exit no test clock is left to advance.
    shared_->workerLeft.wait_for(lock, kExitGrace, [&] { return shared_->running.size() <= self; });
    std::vector<std::thread> finished = std::move(shared_->finished);
    std::unordered_map<std::thread::id, std::thread> stuck = std::move(shared_->running);
    lock.unlock();

    for (auto& thread : finished) {
        thread.join();
    }
    std::size_t detached = 0;
    for (auto& [id, thread] : stuck) {
        if (id != std::this_thread::get_id()) {
            ++detached;
        }
        thread.detach();
    }
    if (detached > 0) {
        OutputDebugText("ThreadPool: " + std::to_string(detached) + " worker(s) still busy at exit were left running");
    }
}

bool ThreadPool::IsWorkerThread() const noexcept
{
    return workerOf == shared_.get();
}

void ThreadPool::Post(std::function<void()> work)
{
    std::vector<std::thread> finished;
    bool wakeOne = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->queue.push_back(std::move(work));
        shared_->posted.fetch_add(1, std::memory_order_relaxed);
        if (shared_->queue.size() > shared_->idle && shared_->running.size() < kMaxThreads) {
            try {
                SpawnLocked(shared_);
            } catch (...) {
                // With no thread left to run it, the work must not stay queued
                // and run later behind the caller's back.
                if (shared_->running.empty()) {
                    shared_->queue.pop_back();
                    throw;
                }
                // The workers still running take it.
                LogCaughtException("ThreadPool: starting another worker");
            }
        } else {
            // A spinner looks at the queue under the lock before it sleeps: it
            // takes this work without a wake-up unless more is waiting.
            wakeOne = shared_->queue.size() > shared_->spinners;
        }
        finished.swap(shared_->finished);
    }
    // Outside the lock, so the woken worker does not block on it at once.
    if (wakeOne) {
        shared_->workReady.notify_one();
    }
    // Threads that retired have left their loop; joining them is quick.
    for (auto& thread : finished) {
        thread.join();
    }
}

void ThreadPool::SpawnLocked(const std::shared_ptr<Shared>& shared)
{
    std::thread thread([shared] { RunWorker(shared); });
    std::thread::id id = thread.get_id();
    shared->running.emplace(id, std::move(thread));
}

// Called with the lock held by an idle worker. True when it need not sleep:
// work came (or the pool is stopping) while it spun.
bool ThreadPool::SpinForWork(Shared& shared, std::unique_lock<std::mutex>& lock)
{
    if (shared.spinners > 0 || shared.stopping) {
        return false;
    }
    ++shared.spinners;
    const std::uint64_t seen = shared.posted.load(std::memory_order_relaxed);
    lock.unlock();
    shared.idleSpin.Until([&] { return shared.posted.load(std::memory_order_relaxed) != seen; });
    lock.lock();
    --shared.spinners;
    return !shared.queue.empty() || shared.stopping;
}

void ThreadPool::RunWorker(const std::shared_ptr<Shared>& shared)
{
    workerOf = shared.get();
    std::unique_lock lock(shared->mutex);
    for (;;) {
        while (shared->queue.empty()) {
            if (shared->stopping || shared->idle >= shared->idleCap) {
                auto self = shared->running.find(std::this_thread::get_id());
                if (self != shared->running.end()) {
                    shared->finished.push_back(std::move(self->second));
                    shared->running.erase(self);
                }
                shared->workerLeft.notify_all();
                return;
            }
            ++shared->idle;
            if (!SpinForWork(*shared, lock)) {
                shared->workReady.wait(lock);
            }
            --shared->idle;
        }
        std::function<void()> work = std::move(shared->queue.front());
        shared->queue.pop_front();
        lock.unlock();
        try {
            work();
        } catch (...) {
            LogCaughtException("ThreadPool: work item");
        }

        // Destroy what the job captured before taking the lock again.
        work = nullptr;
        lock.lock();
    }
}

} // namespace Platform
