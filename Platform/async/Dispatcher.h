// Runs work on one UI thread, strictly in the order it was posted.
// Create() starts a thread of its own; CreateManual() makes a dispatcher whose
// UI thread is the creating thread, which runs the queued work when it calls
// RunPending() (single-threaded tests).
#pragma once

#include "Platform/async/Task.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace Platform {

class Dispatcher {
public:
    static std::shared_ptr<Dispatcher> Create();
    static std::shared_ptr<Dispatcher> CreateManual();

    ~Dispatcher();
    Dispatcher(const Dispatcher&) = delete;
    Dispatcher& operator=(const Dispatcher&) = delete;

    // Queues `work`; false once the dispatcher has stopped. An exception
    // thrown by the work is logged and the queue goes on.
    [[nodiscard]] bool Post(std::function<void()> work);

    // Queues `work` and completes after it ran, with its exception if it threw.
    // Fails at once when the dispatcher has stopped, and as abandoned when the
    // work is dropped unrun.
    Task<void> RunAsync(std::function<void()> work);

    // True on the dispatcher's UI thread.
    bool HasThreadAccess() const;

    // The dispatcher whose UI thread this is, if any (the last manual one made
    // on this thread), so work can come back to the thread that started it.
    static std::shared_ptr<Dispatcher> Current();

    // Manual form only, on its UI thread: runs queued work, including work
    // posted meanwhile, until the queue is empty. Returns how many items ran.
    std::size_t RunPending();

    // Refuses new work. The threaded form runs what is already queued, then
    // its thread ends and is joined (unless Stop is called on that very
    // thread). The manual form drops what was never pumped.
    void Stop();

private:
    struct Queue;
    Dispatcher(std::shared_ptr<Queue> queue, bool manual);
    static void RunLoop(const std::shared_ptr<Queue>& queue);

    std::shared_ptr<Queue> queue_;
    bool manual_;
    std::mutex threadMutex_;
    std::thread thread_;
};

} // namespace Platform
