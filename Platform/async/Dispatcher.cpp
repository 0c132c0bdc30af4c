#include "Platform/async/Dispatcher.h"

#include "Platform/core/FailureText.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <stdexcept>
#include <string>

namespace Platform {

// The UI thread holds the queue too, so it may outlive a Dispatcher that was
// released from one of its own work items.
struct Dispatcher::Queue {
    std::mutex mutex;
    std::condition_variable workReady;
    std::deque<std::function<void()>> items;
    bool stopped = false;
    std::thread::id owner;
};

namespace {

thread_local std::weak_ptr<Dispatcher> tCurrent;

void RunItem(std::function<void()>& work)
{
    try {
        work();
    } catch (...) {
        LogCaughtException("Dispatcher: work item");
    }

    // Whatever the work captured goes now, before the next item.
    work = nullptr;
}

} // namespace

void Dispatcher::RunLoop(const std::shared_ptr<Queue>& queue)
{
    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->workReady.wait(lock, [&] { return queue->stopped || !queue->items.empty(); });
        if (queue->items.empty()) {
            return;
        }
        std::function<void()> work = std::move(queue->items.front());
        queue->items.pop_front();
        lock.unlock();
        RunItem(work);
        lock.lock();
    }
}

Dispatcher::Dispatcher(std::shared_ptr<Queue> queue, bool manual) : queue_(std::move(queue)), manual_(manual) {}

std::shared_ptr<Dispatcher> Dispatcher::Create()
{
    auto queue = std::make_shared<Queue>();
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher(queue, false));
    std::lock_guard lock(queue->mutex);
    dispatcher->thread_ = std::thread([queue, weak = std::weak_ptr<Dispatcher>(dispatcher)] {
        tCurrent = weak;
        RunLoop(queue);
    });
    queue->owner = dispatcher->thread_.get_id();
    return dispatcher;
}

std::shared_ptr<Dispatcher> Dispatcher::CreateManual()
{
    auto queue = std::make_shared<Queue>();
    queue->owner = std::this_thread::get_id();
    std::shared_ptr<Dispatcher> dispatcher(new Dispatcher(queue, true));
    tCurrent = dispatcher;
    return dispatcher;
}

std::shared_ptr<Dispatcher> Dispatcher::Current() { return tCurrent.lock(); }

Dispatcher::~Dispatcher() { Stop(); }

bool Dispatcher::Post(std::function<void()> work)
{
    if (!work) {
        return false;
    }
    {
        std::lock_guard lock(queue_->mutex);
        if (queue_->stopped) {
            return false;
        }
        queue_->items.push_back(std::move(work));
    }
    queue_->workReady.notify_one();
    return true;
}

Task<void> Dispatcher::RunAsync(std::function<void()> work)
{
    if (!work) {
        return Task<void>::FromException(std::make_exception_ptr(std::invalid_argument("no work given")));
    }
    TaskCompletionSource<void> completion;
    Task<void> task = completion.GetTask();
    bool queued = Post([completion, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            completion.SetException(std::current_exception());
            return;
        }
        completion.SetResult();
    });
    if (!queued) {
        // Fails the task already taken, so no abandoned one is left behind unread.
        completion.SetException(std::make_exception_ptr(std::runtime_error("the dispatcher has stopped")));
    }
    return task;
}

bool Dispatcher::HasThreadAccess() const
{
    std::lock_guard lock(queue_->mutex);
    return queue_->owner == std::this_thread::get_id();
}

std::size_t Dispatcher::RunPending()
{
    if (!manual_) {
        throw std::logic_error("RunPending is for a manual dispatcher");
    }
    if (!HasThreadAccess()) {
        throw std::logic_error("RunPending must be called on the dispatcher's thread");
    }
    std::size_t ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            std::lock_guard lock(queue_->mutex);
            if (queue_->items.empty()) {
                return ran;
            }
            work = std::move(queue_->items.front());
            queue_->items.pop_front();
        }
        RunItem(work);
        ++ran;
    }
}

void Dispatcher::Stop()
{
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopped = true;
        if (manual_) {
            dropped.swap(queue_->items);
        }
    }
    queue_->workReady.notify_all();
    // Dropped work fails its RunAsync tasks; their awaiters run here, unlocked.
    dropped.clear();

    std::lock_guard lock(threadMutex_);
    if (thread_.joinable()) {
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
}

} // namespace Platform
