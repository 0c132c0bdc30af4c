/*
 * Runs posted callbacks one at a time on a single thread, outside the lock. The queue and the busy
 * and running marks live in a State shared by the owner and the thread, guarded by its mutex. One
 * condition variable serves both directions: it tells the thread of new work or a stop, and tells
 * Cancel, Clear and WaitIdle that a callback has ended.
 */
#include "Platform/async/NotificationThread.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>

namespace Platform {

struct NotificationThread::State {
    struct Item {
        const void* receiver;
        std::function<void()> call;
    };

    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Item> queue;
    const void* running = nullptr;
    // Kept apart from running because a receiver may be null, which would look the same as nothing
    // running.
    bool busy = false;
    bool stopping = false;
    std::thread::id threadId;

    bool OnThread() const { return threadId == std::this_thread::get_id(); }

    // The state is shared with the thread, so a thread left to end by itself
    // never touches a freed object.
    static void Run(const std::shared_ptr<State>& state)
    {
        std::unique_lock lock(state->mutex);
        for (;;) {
            state->changed.wait(lock, [&] { return state->stopping || !state->queue.empty(); });
            // Tested before the queue is read, so a stop ends the loop without running another
            // item.
            if (state->stopping) {
                return;
            }
            Item item = std::move(state->queue.front());
            state->queue.pop_front();
            state->running = item.receiver;
            state->busy = true;
            // Unlocked so that the callback can itself call Post, Cancel or Clear, which take this
            // mutex.
            lock.unlock();
            item.call();
            // Destroys what the callback captured while busy is still set, so Cancel cannot return
            // before those objects are released.
            item.call = nullptr;
            lock.lock();
            state->busy = false;
            state->running = nullptr;
            state->changed.notify_all();
        }
    }
};

NotificationThread::NotificationThread() : state_(std::make_shared<State>())
{
    thread_ = std::thread([state = state_] { State::Run(state); });
    std::lock_guard lock(state_->mutex);
    // Stored before the constructor ends, and so before anything can be posted: a callback finds
    // its thread's id in place.
    state_->threadId = thread_.get_id();
}

NotificationThread::~NotificationThread()
{
    bool onThread = false;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        state_->queue.clear();
        onThread = state_->OnThread();
    }
    state_->changed.notify_all();
    if (onThread) {
        // A thread cannot join itself; Run's own reference keeps the state alive until the loop
        // sees stopping.
        thread_.detach();
    } else {
        thread_.join();
    }
}

void NotificationThread::Post(const void* receiver, std::function<void()> call)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) {
            return;
        }
        state_->queue.push_back(State::Item{receiver, std::move(call)});
    }
    state_->changed.notify_all();
}

void NotificationThread::Cancel(const void* receiver)
{
    auto& state = *state_;
    std::unique_lock lock(state.mutex);
    std::erase_if(state.queue, [receiver](const State::Item& item) { return item.receiver == receiver; });
    if (state.OnThread()) {
        return;
    }
    // Another receiver's callback may be running; that one is not waited for.
    state.changed.wait(lock, [&] { return !(state.busy && state.running == receiver); });
}

void NotificationThread::Clear()
{
    auto& state = *state_;
    std::unique_lock lock(state.mutex);
    state.queue.clear();
    if (state.OnThread()) {
        return;
    }
    state.changed.wait(lock, [&] { return !state.busy; });
}

void NotificationThread::WaitIdle()
{
    auto& state = *state_;
    std::unique_lock lock(state.mutex);
    // Not for use inside a callback: busy stays set until that callback returns, so the wait would
    // not end.
    state.changed.wait(lock, [&] { return state.queue.empty() && !state.busy; });
}

} // namespace Platform
